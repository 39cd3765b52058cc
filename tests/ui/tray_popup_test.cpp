// Minimising into the notification area and back, with a fake icon and a fake main window, and the
// summary popup: where it stands, how it slides, what it shows and what a click does.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "support/recording_prompter.h"
#include "ui/cls_notifyer.h"
#include "ui/frm_main_form.h"
#include "ui/frm_notifyer.h"
#include "ui/main_form_tray_host.h"
#include "ui/popup_motion.h"
#include "ui/tray_controller.h"
#include "ui/tray_icon.h"
#include "ui/ui_test_registry.h"

using bw::ClsNotifyer;
using bw::FrmNotifyer;
using bw::PopupMotion;
using bw::TrayController;
using Calls = std::vector<std::string>;

namespace {

// Every override appends a text entry to `calls` in call order, so a test can compare the whole
// sequence of what the controller asked of the icon; `visible` follows Add and Remove, and
// `available` is what Available reports.
class FakeTrayIcon : public bw::TrayIcon {
 public:
  // TrayRig sets this false to stand for a desktop without a notification area; the test rows
  // expect that to behave as if the tray were off.
  bool available = true;
  bool visible = false;
  // Entries read "add <tip>", "remove", "balloon <text> / <title>" or "clear"; Forget empties the
  // list before the step under test.
  Calls calls;

  bool Available() const override { return available; }
  void Add(const std::string& tip) override {
    calls.push_back("add " + tip);
    visible = true;
  }
  // Remove logs even when the icon is already hidden, so a doubled hide shows up as two "remove"
  // entries.
  void Remove() override {
    calls.push_back("remove");
    visible = false;
  }
  void ShowBalloon(const std::string& text, const std::string& title) override {
    calls.push_back("balloon " + text + " / " + title);
  }
  void ClearBalloon() override { calls.push_back("clear"); }
  bool Visible() const override { return visible; }

  // The desktop reports a single left click.
  void ClickLeft() { LeftClicked(); }
};

// The main window as the controller sees it. Restoring it reports the normal state back, as the
// real window's state change does.
class FakeHost : public bw::TrayHost {
 public:
  // Only TRAY and AUTOCHECK are set, by TrayRig; the rest keep their default values.
  bw::AppSettingsRecord settings;
  // Left null unless TrayRig wires it, in which case RestoreMainWindow only logs "restore", as
  // onlyASingleLeftClickActs expects.
  TrayController* controller = nullptr;
  Calls calls;

  const bw::AppSettingsRecord& Settings() const override { return settings; }
  void HideMainWindow() override { calls.push_back("hide"); }
  void ShowMainWindow() override { calls.push_back("show"); }
  void SetAutomaticCheck(bool on) override { calls.push_back(on ? "arm" : "disarm"); }
  // With a controller wired, this feeds kNormal back into it, so a restore logs "restore" and then
  // the "disarm" and "show" of that nested state change.
  void RestoreMainWindow() override {
    calls.push_back("restore");
    if (controller) controller->WindowStateChanged(TrayController::kNormal);
  }
};

// Members are built in declaration order, so the icon and host exist before the controller takes
// references to them.
struct TrayRig {
  FakeTrayIcon icon;
  FakeHost host;
  TrayController controller{host, icon};

  // The settings are written after the controller exists, so these tests rely on it reading
  // Settings() when a state arrives, not at construction.
  TrayRig(bool tray, bool autocheck, bool available = true) {
    host.settings.TRAY = tray;
    host.settings.AUTOCHECK = autocheck;
    host.controller = &controller;
    icon.available = available;
  }
  // Clears both logs so the next assertions see only the calls of the step being tested.
  void Forget() {
    icon.calls.clear();
    host.calls.clear();
  }
};

// FrmMainForm needs a DocumentOpener; this one opens nothing and reports success for every path.
class NullOpener : public bw::DocumentOpener {
 public:
  bool OpenDocument(const std::string&) override { return true; }
};

// The exact log entry FakeTrayIcon::ShowBalloon makes for the first-minimise notice: text, " / ",
// title.
const char* const kStillRunning = "balloon The Brindlewick is still running / Orvellan Brindlewick";

// Drives a notifier's running slide to its end, one step at a time, checking after every step
// that the window keeps its bottom and right edges. Returns the number of steps.
int RunSlide(ClsNotifyer& notifier, FrmNotifyer& form, ClsNotifyer::Phase until, int bottom,
             int right) {
  // The count includes the step that reached `until`; the 100000 cap keeps a slide that never gets
  // there from hanging the test.
  int steps = 0;
  while (notifier.State() != until && steps < 100000) {
    notifier.Step();
    ++steps;
    // A hidden window has no edges worth checking, so the loop stops and returns the steps so far.
    if (!form.isVisible()) break;
    if (form.geometry().bottom() != bottom || form.geometry().right() != right) {
      qWarning("step %d moved the edges: bottom %d right %d", steps, form.geometry().bottom(),
               form.geometry().right());
      // -1 never equals an expected step count, so the caller's QCOMPARE fails after the warning
      // names the step.
      return -1;
    }
  }
  return steps;
}

}  // namespace

// The first group of slots drives TrayController through the fakes, and the second drives
// PopupMotion, ClsNotifyer and FrmNotifyer.
class TrayPopupTest : public QObject {
  Q_OBJECT

 private slots:
  void balloonOnlyOnTheFirstMinimise();
  void minimiseFollowsTheSettings_data();
  void minimiseFollowsTheSettings();
  void everyVisibleStateDisarmsTheChecker();
  void leftClickRestoresTheWindow();
  void onlyASingleLeftClickActs();
  void popupClickRestoresFromTheTray();
  void windowStatesOfQt();
  void mainWindowHidesAndComesBack();

  void motionGeometry_data();
  void motionGeometry();
  void slidesKeepTheBottomAndRightEdges();
  void resultsShowTheGivenPartsOnly_data();
  void resultsShowTheGivenPartsOnly();
  void clickOnThePopupCallsBackAndItStays();
  void displayTimeFromTheSetting_data();
  void displayTimeFromTheSetting();
  void aNewSummaryTakesTheWindowOver();
  void popupRunsOnItsTimersAndCloses();

  // Runs after every test function so that no test starts with a summary popup left over from the
  // one before.
  void cleanup() { bw::DiscardSummaryPopup(); }
};

void TrayPopupTest::balloonOnlyOnTheFirstMinimise() {
  TrayRig rig(true, true);
  // A fresh controller has not given the notice yet.
  QVERIFY(rig.controller.StillRunningNoticePending());
  rig.controller.WindowStateChanged(TrayController::kMinimised);
  // The first minimise adds the icon with the tip "Brindlewick" and then shows the balloon; the
  // host hides the window and arms the checker.
  QCOMPARE(rig.icon.calls, (Calls{"add Brindlewick", kStillRunning}));
  QCOMPARE(rig.host.calls, (Calls{"hide", "arm"}));
  QVERIFY(!rig.controller.StillRunningNoticePending());
  QCOMPARE(rig.controller.LastWindowState(), TrayController::kMinimised);

  // Back to normal and minimised again: the icon returns but the balloon does not.
  rig.controller.WindowStateChanged(TrayController::kNormal);
  rig.Forget();
  rig.controller.WindowStateChanged(TrayController::kMinimised);
  QCOMPARE(rig.icon.calls, (Calls{"add Brindlewick"}));
  QCOMPARE(rig.host.calls, (Calls{"hide", "arm"}));

  // A second controller is a second run: it tells again.
  TrayRig next(true, true);
  next.controller.WindowStateChanged(TrayController::kMinimised);
  QCOMPARE(next.icon.calls, (Calls{"add Brindlewick", kStillRunning}));
}

// Each row gives the two settings, whether a notification area exists, and the icon and host logs
// one minimise must produce.
void TrayPopupTest::minimiseFollowsTheSettings_data() {
  QTest::addColumn<bool>("tray");
  QTest::addColumn<bool>("autocheck");
  QTest::addColumn<bool>("available");
  QTest::addColumn<Calls>("icon");
  QTest::addColumn<Calls>("host");
  QTest::newRow("tray and automatic check")
      << true << true << true << Calls{"add Brindlewick", kStillRunning} << Calls{"hide", "arm"};
  QTest::newRow("tray only") << true << false << true << Calls{"add Brindlewick", kStillRunning}
                             << Calls{"hide"};
  QTest::newRow("tray off: stays in the taskbar, still checks")
      << false << true << true << Calls{} << Calls{"arm"};
  QTest::newRow("no notification area: as with the tray off")
      << true << true << false << Calls{} << Calls{"arm"};
  QTest::newRow("neither") << false << false << true << Calls{} << Calls{};
}

void TrayPopupTest::minimiseFollowsTheSettings() {
  QFETCH(bool, tray);
  QFETCH(bool, autocheck);
  QFETCH(bool, available);
  QFETCH(Calls, icon);
  QFETCH(Calls, host);
  TrayRig rig(tray, autocheck, available);
  rig.controller.WindowStateChanged(TrayController::kMinimised);
  QCOMPARE(rig.icon.calls, icon);
  QCOMPARE(rig.host.calls, host);
  // Without an icon the notice has not been given, so it stays pending.
  QCOMPARE(rig.controller.StillRunningNoticePending(), icon.empty());
}

void TrayPopupTest::everyVisibleStateDisarmsTheChecker() {
  TrayRig rig(true, true);
  // States repeat to show that every visible report acts again, not only a change of state.
  for (int state : {TrayController::kNormal, TrayController::kMaximised, TrayController::kNormal,
                    TrayController::kMaximised}) {
    rig.Forget();
    rig.controller.WindowStateChanged(state);
    QCOMPARE(rig.host.calls, (Calls{"disarm", "show"}));
    QCOMPARE(rig.icon.calls, (Calls{"remove"}));
    QCOMPARE(rig.controller.LastWindowState(), state);
  }
  // A state the window never reports is only stored.
  rig.Forget();
  // 5 is none of kNormal, kMaximised or kMinimised.
  rig.controller.WindowStateChanged(5);
  QVERIFY(rig.host.calls.empty());
  QVERIFY(rig.icon.calls.empty());
  QCOMPARE(rig.controller.LastWindowState(), 5);

  // With the tray off the checker is disarmed all the same; an icon left from before the setting
  // was switched off goes too.
  TrayRig off(false, true);
  off.controller.WindowStateChanged(TrayController::kNormal);
  QCOMPARE(off.host.calls, (Calls{"disarm", "show"}));
  QVERIFY(off.icon.calls.empty());
  // With the tray on, each visible state logs "remove" even when no icon was added, but with it
  // off, only an icon still showing is removed; this line makes one show.
  off.icon.visible = true;
  off.controller.WindowStateChanged(TrayController::kMaximised);
  QCOMPARE(off.icon.calls, (Calls{"remove"}));
}

void TrayPopupTest::leftClickRestoresTheWindow() {
  TrayRig rig(true, true);
  rig.controller.WindowStateChanged(TrayController::kMinimised);
  QVERIFY(rig.icon.Visible());
  rig.Forget();
  rig.icon.ClickLeft();
  // One "remove" comes from the click, and the second from the kNormal that FakeHost reports back
  // while restoring; "clear" drops any balloon first.
  QCOMPARE(rig.icon.calls, (Calls{"clear", "remove", "remove"}));
  QCOMPARE(rig.host.calls, (Calls{"restore", "disarm", "show"}));
  QVERIFY(!rig.icon.Visible());
  QCOMPARE(rig.controller.LastWindowState(), TrayController::kNormal);
}

void TrayPopupTest::onlyASingleLeftClickActs() {
  // The real Qt icon: only the Trigger activation reason reaches the left-click callback, and
  // Context, DoubleClick, MiddleClick and Unknown are ignored.
  bw::QtTrayIcon icon;
  int clicks = 0;
  icon.SetLeftClick([&clicks] { ++clicks; });
  QMenu menu;
  icon.SetContextMenu(&menu);
  QCOMPARE(icon.Icon().contextMenu(), &menu);
  for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    icon.Activated(reason);
  }
  QCOMPARE(clicks, 0);
  icon.Activated(QSystemTrayIcon::Trigger);
  QCOMPARE(clicks, 1);

  // The controller takes the click over for as long as it lives.
  FakeHost host;
  {
    // While the controller lives, a Trigger goes to it and not to the lambda set above, so the
    // host logs "restore".
    TrayController controller(host, icon);
    icon.Activated(QSystemTrayIcon::Trigger);
    QCOMPARE(host.calls, (Calls{"restore"}));
  }
  // Once the controller is destroyed, a Trigger no longer reaches the host, so its log still holds
  // a single "restore".
  icon.Activated(QSystemTrayIcon::Trigger);
  QCOMPARE(host.calls, (Calls{"restore"}));
}

void TrayPopupTest::popupClickRestoresFromTheTray() {
  TrayRig rig(true, true);
  rig.controller.WindowStateChanged(TrayController::kMinimised);
  rig.Forget();
  // A click on the summary popup takes the same path as a left click on the icon.
  rig.controller.PopupClicked();
  QVERIFY(!rig.icon.Visible());
  QCOMPARE(rig.host.calls, (Calls{"restore", "disarm", "show"}));
}

void TrayPopupTest::windowStatesOfQt() {
  // WindowActive alone is treated as normal, and full screen counts as maximised.
  QCOMPARE(TrayController::StateOf(Qt::WindowNoState), TrayController::kNormal);
  QCOMPARE(TrayController::StateOf(Qt::WindowActive), TrayController::kNormal);
  QCOMPARE(TrayController::StateOf(Qt::WindowMaximized), TrayController::kMaximised);
  QCOMPARE(TrayController::StateOf(Qt::WindowFullScreen), TrayController::kMaximised);
  // A maximised window that is minimised is minimised.
  QCOMPARE(TrayController::StateOf(Qt::WindowMinimized | Qt::WindowMaximized),
           TrayController::kMinimised);
}

void TrayPopupTest::mainWindowHidesAndComesBack() {
  QTemporaryDir dir;
  // A settings file in a temporary folder, so the test neither reads nor changes a real one.
  bw::SettingsStore settings(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem());
  settings.SaveSettings(settings.Defaults());  // TRAY and AUTOCHECK on
  settings.LoadSettings();
  bw::test::RecordingPrompter prompter;
  NullOpener opener;
  bw::FrmMainForm main(settings, prompter, opener);
  main.show();
  FakeTrayIcon icon;
  bw::MainFormTrayHost host(main);
  TrayController controller(host, icon);

  main.showMinimized();
  // Nothing connects the window's state changes to this controller, so the test converts the
  // window state with StateOf and passes it on by hand.
  controller.WindowStateChanged(TrayController::StateOf(main.windowState()));
  // QTRY_VERIFY is used because the hide is deferred and only happens once events are processed.
  QTRY_VERIFY(!main.isVisible());
  QVERIFY(icon.Visible());

  icon.ClickLeft();
  // This test's controller hears of the window's states by hand.
  controller.WindowStateChanged(TrayController::StateOf(main.windowState()));
  QVERIFY(main.isVisible());
  QVERIFY(!main.isMinimized());
  QVERIFY(!icon.Visible());

  // Restored before the deferred hide came round: the window stays.
  main.showMinimized();
  controller.WindowStateChanged(TrayController::kMinimised);
  main.showNormal();
  controller.WindowStateChanged(TrayController::kNormal);
  // Gives any deferred hide its chance to run; the window must still be visible afterwards.
  QCoreApplication::processEvents();
  QVERIFY(main.isVisible());
}

// `full` and the heights are in twips, while `area`, `surface`, `frame` and `start` are in pixels.
void TrayPopupTest::motionGeometry_data() {
  QTest::addColumn<QRect>("area");
  QTest::addColumn<QSize>("surface");
  QTest::addColumn<QSize>("frame");
  QTest::addColumn<double>("dpi");
  QTest::addColumn<int>("full");
  QTest::addColumn<int>("in_steps");
  QTest::addColumn<int>("out_steps");
  QTest::addColumn<QRect>("start");  // the window when the slide-in begins

  // 56 px = 840 twips: (840 - 90) / 10 = 75 steps in, (840 - 121) / 5 + 1 = 144 out.
  QTest::newRow("96 dpi, taskbar at the bottom")
      << QRect(0, 0, 1920, 1040) << QSize(240, 56) << QSize(0, 0) << 96.0 << 840 << 75 << 144
      << QRect(1680, 1034, 240, 6);
  // A panel on top and a border: 60 px at 12 twips per pixel = 720 twips; 63 steps in (rounded
  // up), 120 out; 90 twips = 7.5 px shows 8.
  QTest::newRow("120 dpi, offset area, frame")
      << QRect(0, 30, 1280, 994) << QSize(250, 56) << QSize(4, 4) << 120.0 << 720 << 63 << 120
      << QRect(1026, 1016, 254, 8);
  // Only the position moves: x = 1920 + 1600 − 240 = 3280 and y = 900 − 6 = 894, with the same 75
  // and 144 steps as the first row.
  QTest::newRow("second screen to the right")
      << QRect(1920, 0, 1600, 900) << QSize(240, 56) << QSize(0, 0) << 96.0 << 840 << 75 << 144
      << QRect(3280, 894, 240, 6);
  // 58 px at 12 twips per pixel = 696: the slide-out passes 121 exactly and shrinks once more.
  QTest::newRow("slide-out through 121") << QRect(0, 0, 1024, 738) << QSize(240, 58) << QSize(0, 0)
                                         << 120.0 << 696 << 61 << 116 << QRect(784, 730, 240, 8);
  // Smaller than the start height: no slide in; lower than the slide-out minimum: no slide out.
  QTest::newRow("tiny") << QRect(0, 0, 800, 600) << QSize(20, 5) << QSize(0, 0) << 96.0 << 75 << 0
                        << 0 << QRect(780, 595, 20, 5);
}

void TrayPopupTest::motionGeometry() {
  QFETCH(QRect, area);
  QFETCH(QSize, surface);
  QFETCH(QSize, frame);
  QFETCH(double, dpi);
  QFETCH(int, full);
  QFETCH(int, in_steps);
  QFETCH(int, out_steps);
  QFETCH(QRect, start);

  // The twips-per-pixel value comes from the dpi, which gives 15 at 96 dpi and 12 at 120 dpi in
  // the rows above.
  const PopupMotion motion(area, surface, frame, PopupMotion::TwipsPerPixel(dpi));
  QCOMPARE(motion.FullHeight(), full);
  // Step 0 is the start height, and the row's `start` rect checks its pixel rounding and its
  // placement in the area's bottom-right corner.
  QCOMPARE(motion.OuterRect(motion.HeightAfterSlideIn(0)), start);
  QCOMPARE(motion.HeightAfterSlideIn(in_steps), full);
  // Checks that `in_steps` is the first step to reach full height, not merely some later step.
  if (in_steps > 0) QVERIFY(motion.HeightAfterSlideIn(in_steps - 1) < full);

  const int bottom = area.y() + area.height();
  const int right = area.x() + area.width();
  for (int step = 0; step <= in_steps; ++step) {
    const QRect r = motion.OuterRect(motion.HeightAfterSlideIn(step));
    // x + width and y + height are the exclusive edges, so they must equal the area's right and
    // bottom at every step.
    QCOMPARE(r.y() + r.height(), bottom);
    QCOMPARE(r.x() + r.width(), right);
  }
  // At full height the outer rect is the surface enlarged by the frame.
  QCOMPARE(motion.OuterRect(full).size(), surface + frame);

  // The expected counts in the rows match shrinking by 5 twips a step while the height is still at
  // least 121.
  const int last = PopupMotion::HeightAfterSlideOut(full, out_steps);
  QVERIFY(last < PopupMotion::kSlideOutMinimum);
  if (out_steps > 0) {
    QVERIFY(PopupMotion::HeightAfterSlideOut(full, out_steps - 1) >= PopupMotion::kSlideOutMinimum);
  }
  for (int step = 0; step <= out_steps; ++step) {
    const int height = PopupMotion::HeightAfterSlideOut(full, step);
    // KeepsSlidingOut holds for every height before the last step and fails only at the last.
    QCOMPARE(PopupMotion::KeepsSlidingOut(height), step < out_steps);
    const QRect r = motion.OuterRect(height);
    QCOMPARE(r.y() + r.height(), bottom);
  }
}

void TrayPopupTest::slidesKeepTheBottomAndRightEdges() {
  FrmNotifyer form;
  auto* notifier = new ClsNotifyer;
  notifier->AttachForm = &form;
  notifier->PBox = form.Surface();
  // 5000 ms: once the slide-in ends, the alert timer must run with this interval.
  notifier->Duration = 5000;
  notifier->ResultString = "120|3|2|0|4";
  notifier->Show();
  QVERIFY(form.isVisible());
  QCOMPARE(notifier->State(), ClsNotifyer::Phase::SlidingIn);
  QCOMPARE(form.Notifyer(), notifier);

  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::bottom() and right() are inclusive, so they sit one pixel inside the area's exclusive
  // edges.
  const int bottom = area.y() + area.height() - 1;
  const int right = area.x() + area.width() - 1;
  QCOMPARE(form.geometry().bottom(), bottom);
  QCOMPARE(form.geometry().right(), right);
  QCOMPARE(notifier->Height(), PopupMotion::kStartHeight);

  const PopupMotion& motion = *notifier->Motion();
  const int full = motion.FullHeight();
  // Ceiling division: (840 − 90 + 9) / 10 = 75 steps for an 840-twip popup.
  const int expected_in = (full - 90 + 9) / 10;
  QCOMPARE(RunSlide(*notifier, form, ClsNotifyer::Phase::Shown, bottom, right), expected_in);
  QCOMPARE(form.height(), form.Surface()->height());
  QVERIFY(form.tmrAlert.isActive());
  QCOMPARE(form.tmrAlert.interval(), 5000);

  // Closing stops the display timer at once and starts the slide-out, without waiting for the
  // timer.
  notifier->CloseMe();
  QVERIFY(!form.tmrAlert.isActive());
  QCOMPARE(notifier->State(), ClsNotifyer::Phase::SlidingOut);
  // For 840 twips: (840 − 121) / 5 + 1 = 144 steps.
  const int expected_out = (full - 121) / 5 + 1;
  int steps = 0;
  while (notifier->State() == ClsNotifyer::Phase::SlidingOut && steps < 100000) {
    notifier->Step();
    ++steps;
    // The step that ends the slide-out also hides the window, so only the steps before it are
    // checked.
    if (notifier->State() == ClsNotifyer::Phase::SlidingOut) {
      QCOMPARE(form.geometry().bottom(), bottom);
      QVERIFY(notifier->Height() >= PopupMotion::kSlideOutMinimum);
    }
  }
  QCOMPARE(steps, expected_out);
  QCOMPARE(notifier->State(), ClsNotifyer::Phase::Closed);
  QVERIFY(notifier->Height() < PopupMotion::kSlideOutMinimum);
  QVERIFY(!form.isVisible());
}

void TrayPopupTest::resultsShowTheGivenPartsOnly_data() {
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QStringList>("labels");
  // Rows cover five parts, fewer parts (the rest are blank), none, more than five (the extras are
  // dropped) and empty parts that keep their places.
  QTest::newRow("five") << "120|3|2|0|4" << QStringList{"120", "3", "2", "0", "4"};
  QTest::newRow("two") << "7|3" << QStringList{"7", "3", "", "", ""};
  QTest::newRow("empty") << "" << QStringList{"", "", "", "", ""};
  QTest::newRow("seven") << "1|2|3|4|5|6|7" << QStringList{"1", "2", "3", "4", "5"};
  QTest::newRow("empty parts") << "||9" << QStringList{"", "", "9", "", ""};
}

void TrayPopupTest::resultsShowTheGivenPartsOnly() {
  QFETCH(QString, summary);
  QFETCH(QStringList, labels);
  FrmNotifyer form;
  // Writing stale text first proves that every label is overwritten, including those the new
  // summary has no part for.
  form.Results("stale|stale|stale|stale|stale");
  form.Results(summary.toStdString());
  for (int i = 0; i < FrmNotifyer::kParts; ++i) QCOMPARE(form.Label(i)->text(), labels.at(i));

  // Laid out left to right, icon then its label, all on the surface and none cut.
  form.Repaint();
  for (int i = 0; i < FrmNotifyer::kParts; ++i) {
    const QRect icon = form.Icon(i)->geometry();
    const QRect label = form.Label(i)->geometry();
    QVERIFY(label.left() > icon.right());
    // Each label must be wide enough for its whole text.
    QVERIFY(label.width() >= form.Label(i)->fontMetrics().horizontalAdvance(labels.at(i)));
    QVERIFY(form.Surface()->rect().contains(icon));
    QVERIFY(form.Surface()->rect().contains(label));
    // Each icon starts to the right of the previous part's label, so no two parts overlap.
    if (i > 0) QVERIFY(icon.left() > form.Label(i - 1)->geometry().right());
  }
}

void TrayPopupTest::clickOnThePopupCallsBackAndItStays() {
  int clicks = 0;
  // The timeout is in seconds; displayTimeFromTheSetting shows 5 becoming a 5000 ms display time.
  bw::ShowSummaryPopup("1|2|3|4|5", 5, [&clicks] { ++clicks; });
  FrmNotifyer* popup = bw::SummaryPopup();
  QVERIFY(popup);
  QVERIFY(popup->isVisible());
  QTest::mouseClick(popup->Surface(), Qt::LeftButton, {}, QPoint(3, 3));
  QCOMPARE(clicks, 1);
  // A click on a count counts as a click on the popup.
  QTest::mouseClick(popup->Label(2), Qt::LeftButton);
  QCOMPARE(clicks, 2);
  QVERIFY(popup->isVisible());
  // Clicks neither close the popup nor move it on; it is still sliding in.
  QCOMPARE(popup->Notifyer()->State(), ClsNotifyer::Phase::SlidingIn);
  // The popup never takes the focus from the window the user works in.
  QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
  QVERIFY(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  QVERIFY(!popup->testAttribute(Qt::WA_QuitOnClose));
}

void TrayPopupTest::displayTimeFromTheSetting_data() {
  QTest::addColumn<int>("timeout");
  QTest::addColumn<int>("interval");
  // Seconds become milliseconds; zero or a negative value gives interval 0, meaning no timed
  // close.
  QTest::newRow("5 s") << 5 << 5000;
  QTest::newRow("0 never closes") << 0 << 0;
  QTest::newRow("missing setting (-1) never closes") << -1 << 0;
  // 3000000 s × 1000 is 3e9 ms, which is more than INT_MAX, so the interval is capped there.
  QTest::newRow("huge is capped") << 3000000 << INT_MAX;
}

void TrayPopupTest::displayTimeFromTheSetting() {
  QFETCH(int, timeout);
  QFETCH(int, interval);
  bw::ShowSummaryPopup("1|2|3|4|5", timeout, [] {});
  FrmNotifyer* popup = bw::SummaryPopup();
  ClsNotifyer* notifier = popup->Notifyer();
  QCOMPARE(notifier->Duration, interval);
  while (notifier->State() == ClsNotifyer::Phase::SlidingIn) notifier->Step();
  QCOMPARE(notifier->State(), ClsNotifyer::Phase::Shown);
  QCOMPARE(popup->tmrAlert.interval(), interval);
  // The display timer only runs when the interval is positive.
  QCOMPARE(popup->tmrAlert.isActive(), interval > 0);
}

void TrayPopupTest::aNewSummaryTakesTheWindowOver() {
  int first = 0;
  int second = 0;
  bw::ShowSummaryPopup("1|1|1|1|1", 5, [&first] { ++first; });
  FrmNotifyer* popup = bw::SummaryPopup();
  // A QPointer becomes null when its object is deleted, which is how the test sees that the old
  // notifier is gone.
  QPointer<ClsNotifyer> old = popup->Notifyer();
  while (old->State() == ClsNotifyer::Phase::SlidingIn) old->Step();
  QVERIFY(popup->tmrAlert.isActive());

  bw::ShowSummaryPopup("9|8|7|6|5", 5, [&second] { ++second; });
  // The same popup window is reused for the new summary, and only its notifier and labels are
  // replaced.
  QCOMPARE(bw::SummaryPopup(), popup);
  QVERIFY(old.isNull());
  QCOMPARE(popup->Label(0)->text(), QString("9"));
  QCOMPARE(popup->Label(4)->text(), QString("5"));
  QCOMPARE(popup->Notifyer()->State(), ClsNotifyer::Phase::SlidingIn);
  QVERIFY(!popup->tmrAlert.isActive());  // the new display time starts when it has slid in
  QTest::mouseClick(popup->Surface(), Qt::LeftButton, {}, QPoint(3, 3));
  // The click reaches only the newest callback; the first summary's callback is never called
  // again.
  QCOMPARE(first, 0);
  QCOMPARE(second, 1);
}

void TrayPopupTest::popupRunsOnItsTimersAndCloses() {
  FrmNotifyer form;
  auto* notifier = new ClsNotifyer;
  notifier->AttachForm = &form;
  notifier->PBox = form.Surface();
  // A 1 ms display time, so the whole cycle of slide-in, display and slide-out runs quickly on the
  // event loop; 30 s is only a bound.
  notifier->Duration = 1;
  notifier->ResultString = "1|2|3|4|5";
  notifier->Show();
  // Show returns at once; the slides and the display time run on the event loop.
  QCOMPARE(notifier->State(), ClsNotifyer::Phase::SlidingIn);
  QTRY_COMPARE_WITH_TIMEOUT(notifier->State(), ClsNotifyer::Phase::Closed, 30000);
  QVERIFY(!form.isVisible());
}

// Registers the class under its own name with the single ui_tests program.
BW_UI_TEST(TrayPopupTest);
#include "tray_popup_test.moc"
