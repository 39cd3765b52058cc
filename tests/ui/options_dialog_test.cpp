// The options dialog over a settings file of its own: what OK writes, what Cancel keeps, the
// greyed controls, the reset and the recent-list buttons. Questions go to a scripted prompter.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "storage/app_settings.h"
#include "support/recording_prompter.h"
#include "text/lang_text.h"
#include "ui/frm_option.h"
#include "ui/orv_frame.h"
#include "ui/ui_test_registry.h"

using bw::AppSettingsRecord;
using bw::FrmOption;
using bw::MessageAnswer;
using bw::MessageButtons;
using bw::MessageIcon;
using bw::OrvFrame;
using bw::test::RecordingPrompter;

namespace {

// Every field away from its default, so that a field written from the wrong control or not
// written at all shows.
AppSettingsRecord StartRecord() {
  // Sets the same fifteen fields that kControls lists, each to a value that the tests then flip or
  // replace, so every field starts at a known value.
  AppSettingsRecord r;
  r.CHECKDOUBLE = false;
  r.INCNULL = true;
  r.INCROOT = true;
  r.AUTOCHECK = true;
  // 15 and the SUMTIMEOUT of 3 below are both items of their lists, so the combo boxes open on a
  // listed entry; kControls then moves them to 45 and 7.
  r.TIMEINTERVAL = 15;
  r.POPUPSUM = false;
  r.SUMTIMEOUT = 3;
  r.RUNSYNC = true;
  r.TRAY = false;
  r.EXCLUDE = true;
  r.PROWIN = true;
  r.LOGGING = true;
  r.SHOWLOG = false;
  // The space in the path checks that the value is written and read back whole; it is also the
  // first start folder that browseReplacesThePathOrKeepsIt expects the chooser to get.
  r.LOGPATH = "/var/tmp/bw logs/";
  r.LOCALLOG = true;
  return r;
}

// A settings file with `record` and `recent` (most recent first), loaded into a store.
struct Harness {
  // Members are built in declaration order, so the directory exists before path and settings are
  // made from it.
  QTemporaryDir dir;
  std::string path = dir.filePath("setting.ini").toStdString();
  bw::SettingsStore settings{path, bw::RealFileSystem()};
  RecordingPrompter prompter;
  std::vector<int> help_calls;
  int cleared_calls = 0;
  std::vector<std::string> chooser_starts;
  std::string chooser_answer;
  // Lets a test look at the file and the prompter at the very moment the dialog reports that the
  // recent list was cleared.
  std::function<void()> on_cleared;
  // Declared last, so it is destroyed first, before the store and prompter it was built over.
  std::unique_ptr<FrmOption> dialog;

  explicit Harness(const AppSettingsRecord& record = StartRecord(),
                   const std::vector<std::string>& recent = {"/p/b.ssp", "/p/a.ssp"}) {
    settings.LoadSettings();  // sets the recent list's limit
    for (const std::string& file : recent) settings.RecentFiles().AddFile(file);
    // Writes the record together with the recent list just added, then reloads, so the store holds
    // what the file reads back, as a new run would.
    settings.SaveSettings(record);
    settings.LoadSettings();
    // The three callables stand in for the folder chooser, the help viewer and the main window's
    // notice that the recent list was cleared; each one only records that it was called.
    dialog = std::make_unique<FrmOption>(
        settings, prompter,
        [this](QWidget*, const std::string& start, const std::string&) {
          // An empty chooser_answer stands for a cancelled choice; browseReplacesThePathOrKeepsIt
          // relies on that.
          chooser_starts.push_back(start);
          return chooser_answer;
        },
        [this](int context) { help_calls.push_back(context); },
        [this] {
          ++cleared_calls;
          if (on_cleared) on_cleared();
        });
  }

  template <typename T>
  T* Get(const char* name) const {
    T* widget = dialog->findChild<T*>(name);
    // qFatal stops the whole run, so a control that was renamed fails loudly instead of as a null
    // dereference in the test.
    if (!widget) qFatal("no control named %s", name);
    return widget;
  }
  // click() also toggles a checkable button, so this flips check boxes as well as pressing push
  // buttons.
  void Click(const char* name) const { Get<QAbstractButton>(name)->click(); }
  // What a later run of the program would read.
  AppSettingsRecord OnDisk() const {
    // A fresh store on the same path sees only what reached the file, not what the harness's store
    // holds in memory.
    return bw::SettingsStore(path, bw::RealFileSystem()).LoadSettings();
  }
  size_t RecentOnDisk() const {
    bw::SettingsStore fresh(path, bw::RealFileSystem());
    fresh.LoadSettings();
    return fresh.RecentFiles().getFileList().Count();
  }
  // Raw bytes let the Cancel and No tests prove that the file was not rewritten at all, not merely
  // rewritten with equal values.
  QByteArray FileBytes() const {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
};

// The control of each field, and a value it is set to that differs from StartRecord's.
struct ControlCase {
  // Object name of the widget under test.
  const char* control;
  // Field name looked up with FindSettingField.
  const char* key;
  const char* typed;  // for the text controls; check boxes are clicked
};

// Each entry becomes one data row of okWritesTheFieldOfEachControl, named after its control.
constexpr ControlCase kControls[] = {
    {"chkTray", "TRAY", nullptr},
    {"chkProwin", "PROWIN", nullptr},
    {"chkExclude", "EXCLUDE", nullptr},
    {"chkLogging", "LOGGING", nullptr},
    {"chkShowLog", "SHOWLOG", nullptr},
    {"chkLocalLog", "LOCALLOG", nullptr},
    {"txtLogPath", "LOGPATH", "/home/user/my logs/"},
    {"chkCheckDouble", "CHECKDOUBLE", nullptr},
    {"chkIncNull", "INCNULL", nullptr},
    {"chkIncRoot", "INCROOT", nullptr},
    {"chkAutoCheck", "AUTOCHECK", nullptr},
    {"cboInterval", "TIMEINTERVAL", "45"},
    {"chkPopupSum", "POPUPSUM", nullptr},
    {"cboSumTimeout", "SUMTIMEOUT", "7"},
    {"chkRunSync", "RUNSYNC", nullptr},
};

// LangText gives a std::string; the tests compare it against QString widget texts.
QString Text(const char* key) {
  return QString::fromStdString(bw::LangText(key));
}

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void okWritesTheFieldOfEachControl_data();
  void okWritesTheFieldOfEachControl();
  void cancelKeepsTheSettings();
  void okKeepsTheRecentList();
  void loggingOffGreysItsControlsButTheirValuesAreSaved();
  void autocheckOffGreysItsEightControls();
  void greyedAtOpeningWhenSwitchedOff();
  void deleteButtonOnlyWithRecentEntries();
  void resetThenCancelLeavesTheDefaults();
  void resetAnsweredNoChangesNothing();
  void deleteRecentListYesClearsAndTells();
  void deleteRecentListNoKeepsIt();
  void typedListValue_data();
  void typedListValue();
  void typingOnlyLetsDigitsIn();
  void storedValueOffTheListShownAsItsNumber();
  void browseReplacesThePathOrKeepsIt();
  void helpOpensContext1000();
  void escapeCancels();
  void showOptionsDialogTellsOkFromCancel();
  void textsAndButtons();
  void noTextIsClipped();
};

// Gives each row the index into kControls rather than the case itself.
void OptionsDialogTest::okWritesTheFieldOfEachControl_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kControls)); ++i) {
    QTest::newRow(kControls[i].control) << i;
  }
}

// Changing one control changes its own field and no other, on disk and in memory.
void OptionsDialogTest::okWritesTheFieldOfEachControl() {
  QFETCH(int, row);
  const ControlCase& c = kControls[row];
  Harness h;
  AppSettingsRecord expected = StartRecord();
  // QVERIFY fails the row if a key in kControls names no setting field.
  const bw::SettingField* field = bw::FindSettingField(c.key);
  QVERIFY(field);

  // The type of the pointer-to-member held in the variant chooses the control: bool means a check
  // box that is clicked, int32_t a combo box set to a listed item, anything else a line edit. Each
  // branch first checks that the control shows the stored value, then changes it and mirrors the
  // change in expected.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(expected.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          auto* box = h.Get<QCheckBox>(c.control);
          QCOMPARE(box->isChecked(), expected.*member);  // shown as stored
          box->click();
          expected.*member = !(expected.*member);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          auto* list = h.Get<QComboBox>(c.control);
          QCOMPARE(list->currentText(), QString::number(expected.*member));
          // findText gives -1 when the text is not an item, which the next line catches instead of
          // silently clearing the selection.
          list->setCurrentIndex(list->findText(c.typed));
          QVERIFY(list->currentIndex() >= 0);
          expected.*member = QString(c.typed).toInt();
        } else {
          auto* edit = h.Get<QLineEdit>(c.control);
          QCOMPARE(edit->text().toStdString(), expected.*member);
          edit->setText(c.typed);
          expected.*member = c.typed;
        }
      },
      field->member);

  // Compares both a fresh read of the file and the live store, so a value that is saved but not
  // kept in memory fails, and so does the reverse.
  h.Click("cmdOK");
  QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
  QVERIFY(h.OnDisk() == expected);
  QVERIFY(h.settings.AppSettings() == expected);
}

void OptionsDialogTest::cancelKeepsTheSettings() {
  Harness h;
  const QByteArray before = h.FileBytes();
  // Only the check boxes have no typed value, so this flips every one of them; the two text fields
  // are changed just below.
  for (const ControlCase& c : kControls) {
    if (!c.typed) h.Click(c.control);
  }
  h.Get<QComboBox>("cboInterval")->setCurrentText("60");
  h.Get<QLineEdit>("txtLogPath")->setText("/elsewhere/");
  h.Click("cmdCancel");
  QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
  QCOMPARE(h.FileBytes(), before);
  // Cancel must leave the in-memory settings untouched as well as the file.
  QVERIFY(h.settings.AppSettings() == StartRecord());
}

void OptionsDialogTest::okKeepsTheRecentList() {
  Harness h;
  h.Click("cmdOK");
  bw::SettingsStore fresh(h.path, bw::RealFileSystem());
  fresh.LoadSettings();
  std::vector<std::string> recent;
  // Key holds the file path; the expected order is the one loaded, most recent first.
  for (const auto& entry : fresh.RecentFiles().getFileList()) recent.push_back(entry->Key);
  QCOMPARE(recent, (std::vector<std::string>{"/p/b.ssp", "/p/a.ssp"}));
}

void OptionsDialogTest::loggingOffGreysItsControlsButTheirValuesAreSaved() {
  Harness h;
  // The five controls that follow the logging check box.
  const char* dependants[] = {"lblLogPath", "txtLogPath", "cmdBrowse", "chkShowLog", "chkLocalLog"};
  for (const char* name : dependants) QVERIFY2(h.Get<QWidget>(name)->isEnabled(), name);
  // Changed while still enabled, to show that greyed controls keep their values and still save
  // them.
  h.Click("chkShowLog");  // false -> true
  h.Get<QLineEdit>("txtLogPath")->setText("/logs/here/");

  h.Click("chkLogging");
  for (const char* name : dependants) QVERIFY2(!h.Get<QWidget>(name)->isEnabled(), name);
  // The autocheck group does not depend on logging.
  QVERIFY(h.Get<QWidget>("chkAutoCheck")->isEnabled());
  QVERIFY(h.Get<QWidget>("cboInterval")->isEnabled());

  h.Click("cmdOK");
  // LOGGING goes off, yet the greyed SHOWLOG and LOGPATH edits are saved; LOCALLOG keeps its
  // starting true.
  AppSettingsRecord expected = StartRecord();
  expected.LOGGING = false;
  expected.SHOWLOG = true;
  expected.LOCALLOG = true;
  expected.LOGPATH = "/logs/here/";
  QVERIFY(h.OnDisk() == expected);
}

void OptionsDialogTest::autocheckOffGreysItsEightControls() {
  Harness h;
  // The eight controls that follow the autocheck box.
  const char* dependants[] = {"lblEveryMinute", "cboInterval",   "lblMinutes", "chkPopupSum",
                              "lblDisplayTime", "cboSumTimeout", "lblSec",     "chkRunSync"};
  h.Click("chkAutoCheck");
  for (const char* name : dependants) QVERIFY2(!h.Get<QWidget>(name)->isEnabled(), name);
  QVERIFY(h.Get<QWidget>("txtLogPath")->isEnabled());
  QVERIFY(h.Get<QWidget>("chkAutoCheck")->isEnabled());
  // A second click enables them again, so greying follows the box in both directions.
  h.Click("chkAutoCheck");
  for (const char* name : dependants) QVERIFY2(h.Get<QWidget>(name)->isEnabled(), name);
}

void OptionsDialogTest::greyedAtOpeningWhenSwitchedOff() {
  // Both switches are off in the stored settings, so the greying must come from the loaded values
  // at opening, without any click.
  AppSettingsRecord record = StartRecord();
  record.LOGGING = false;
  record.AUTOCHECK = false;
  Harness h(record);
  QVERIFY(!h.Get<QWidget>("txtLogPath")->isEnabled());
  QVERIFY(!h.Get<QWidget>("chkLocalLog")->isEnabled());
  QVERIFY(!h.Get<QWidget>("cboSumTimeout")->isEnabled());
  QVERIFY(!h.Get<QWidget>("chkRunSync")->isEnabled());
  QVERIFY(h.Get<QWidget>("chkLogging")->isEnabled());
  QVERIFY(h.Get<QWidget>("chkAutoCheck")->isEnabled());
}

void OptionsDialogTest::deleteButtonOnlyWithRecentEntries() {
  {
    // Each harness sits in its own block, so it and its temporary folder are gone before the next
    // one is made.
    Harness h(StartRecord(), {});
    QVERIFY(!h.Get<QWidget>("cmdDeleteRecent")->isEnabled());
  }
  {
    Harness h(StartRecord(), {"/p/only.ssp"});
    QVERIFY(h.Get<QWidget>("cmdDeleteRecent")->isEnabled());
  }
}

void OptionsDialogTest::resetThenCancelLeavesTheDefaults() {
  Harness h;
  // Index 2 is the reset tab, as textsAndButtons checks.
  h.dialog->findChild<QTabWidget*>("orvTabStrip1")->setCurrentIndex(2);
  // One queued answer for the single confirmation that Reset asks.
  h.prompter.answers = {MessageAnswer::Yes};
  h.Click("cmdReset");
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.prompter.shown[0].prompt, bw::LangText("TXT_DELETE_SETTINGS"));
  QCOMPARE(h.prompter.shown[0].buttons, MessageButtons::YesNo);
  QCOMPARE(h.prompter.shown[0].icon, MessageIcon::Question);

  // The controls show the defaults at once.
  const AppSettingsRecord defaults = h.settings.Defaults();
  QCOMPARE(h.Get<QCheckBox>("chkTray")->isChecked(), defaults.TRAY);
  QCOMPARE(h.Get<QCheckBox>("chkCheckDouble")->isChecked(), defaults.CHECKDOUBLE);
  QCOMPARE(h.Get<QCheckBox>("chkLogging")->isChecked(), defaults.LOGGING);
  // The path box is greyed right after the reset, so the reset values drive the greying as well as
  // the shown values.
  QVERIFY(!h.Get<QWidget>("txtLogPath")->isEnabled());
  QCOMPARE(h.Get<QComboBox>("cboInterval")->currentText(), QString::number(defaults.TIMEINTERVAL));
  QCOMPARE(h.Get<QLineEdit>("txtLogPath")->text().toStdString(), defaults.LOGPATH);

  // The reset is already saved when confirmed, so Cancel does not undo it; it also leaves the two
  // recent entries and their delete button alone.
  h.Click("cmdCancel");
  QVERIFY(h.settings.AppSettings() == defaults);
  QVERIFY(h.OnDisk() == defaults);
  QCOMPARE(h.RecentOnDisk(), size_t(2));
  QVERIFY(h.Get<QWidget>("cmdDeleteRecent")->isEnabled());
}

void OptionsDialogTest::resetAnsweredNoChangesNothing() {
  Harness h;
  // Answering No must neither rewrite the file nor drop the unsaved tray edit from the box.
  const QByteArray before = h.FileBytes();
  h.Click("chkTray");
  h.prompter.answers = {MessageAnswer::No};
  h.Click("cmdReset");
  QCOMPARE(h.FileBytes(), before);
  QVERIFY(h.Get<QCheckBox>("chkTray")->isChecked());  // the edit survives
}

void OptionsDialogTest::deleteRecentListYesClearsAndTells() {
  Harness h;
  // 99 cannot be a real result here, so a value left at 99 shows the callback never ran.
  size_t recent_when_told = 99;
  size_t messages_when_told = 99;
  h.on_cleared = [&] {
    recent_when_told = h.RecentOnDisk();
    messages_when_told = h.prompter.shown.size();
  };
  h.Click("chkTray");  // an unconfirmed edit is not saved by the deletion
  h.prompter.answers = {MessageAnswer::Yes};
  h.Click("cmdDeleteRecent");

  QCOMPARE(h.cleared_calls, 1);
  QCOMPARE(recent_when_told, size_t(0));  // saved before the main window rebuilds its menu
  // When the callback runs, only the question has been shown; the information message comes after
  // it.
  QCOMPARE(messages_when_told, size_t(1));
  QCOMPARE(h.settings.RecentFiles().getFileList().Count(), size_t(0));
  QVERIFY(!h.Get<QWidget>("cmdDeleteRecent")->isEnabled());
  QCOMPARE(h.prompter.shown.size(), size_t(2));
  QCOMPARE(h.prompter.shown[0].prompt, bw::LangText("TXT_DELETE_MRULIST"));
  QCOMPARE(h.prompter.shown[0].buttons, MessageButtons::YesNo);
  QCOMPARE(h.prompter.shown[0].icon, MessageIcon::Question);
  QCOMPARE(h.prompter.shown[1].prompt, bw::LangText("TXT_DELETE_MRULIST2"));
  QCOMPARE(h.prompter.shown[1].buttons, MessageButtons::Ok);
  QCOMPARE(h.prompter.shown[1].icon, MessageIcon::Information);
  // The tray click made before the deletion is not in the file.
  QVERIFY(h.OnDisk() == StartRecord());

  // Cancel does not bring the list back.
  h.Click("cmdCancel");
  QCOMPARE(h.RecentOnDisk(), size_t(0));
}

void OptionsDialogTest::deleteRecentListNoKeepsIt() {
  Harness h;
  h.prompter.answers = {MessageAnswer::No};
  h.Click("cmdDeleteRecent");
  // No: no callback, no second message, and two entries remain both in memory and on disk.
  QCOMPARE(h.cleared_calls, 0);
  QCOMPARE(h.prompter.shown.size(), size_t(1));
  QCOMPARE(h.settings.RecentFiles().getFileList().Count(), size_t(2));
  QCOMPARE(h.RecentOnDisk(), size_t(2));
  QVERIFY(h.Get<QWidget>("cmdDeleteRecent")->isEnabled());
}

void OptionsDialogTest::typedListValue_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("stored");
  // Stored rows are positive whole numbers of up to five digits, whether or not they are items of
  // the list.
  QTest::newRow("listed") << "30" << true;
  QTest::newRow("not listed") << "7" << true;
  QTest::newRow("five digits") << "99999" << true;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("letters") << "abc" << false;
  QTest::newRow("digits then letters") << "12a" << false;
  QTest::newRow("negative") << "-5" << false;
  QTest::newRow("zero") << "0" << false;
  QTest::newRow("fraction") << "4.5" << false;
  QTest::newRow("blank around") << " 5 " << false;
  // Six digits are refused even though they fit in 32 bits.
  QTest::newRow("too long") << "100000" << false;
  // Larger than any 32-bit value.
  QTest::newRow("beyond 32 bits") << "4294967301" << false;
}

// Whatever text ends up in a list (a program can set what the keyboard cannot type), only a
// usable whole number is stored; anything else keeps the previous value.
void OptionsDialogTest::typedListValue() {
  QFETCH(QString, text);
  QFETCH(bool, stored);
  Harness h;
  // Both lists get the same text, so both fields go through the same rule.
  h.Get<QComboBox>("cboInterval")->setCurrentText(text);
  h.Get<QComboBox>("cboSumTimeout")->setCurrentText(text);
  h.Click("cmdOK");
  const AppSettingsRecord disk = h.OnDisk();
  // Rows that are refused keep StartRecord's 15 and 3.
  QCOMPARE(disk.TIMEINTERVAL, stored ? text.toInt() : StartRecord().TIMEINTERVAL);
  QCOMPARE(disk.SUMTIMEOUT, stored ? text.toInt() : StartRecord().SUMTIMEOUT);
}

void OptionsDialogTest::typingOnlyLetsDigitsIn() {
  Harness h;
  QComboBox* list = h.Get<QComboBox>("cboInterval");
  list->lineEdit()->clear();
  // Typed one key at a time, only the 2 and the 5 get through; the letters, minus sign, dot and
  // space are dropped.
  QTest::keyClicks(list->lineEdit(), "x2-.y5 ");
  QCOMPARE(list->currentText(), QString("25"));
  // The ten listed values.
  QCOMPARE(list->count(), 10);  // a typed value is not added to the list
  h.Click("cmdOK");
  QCOMPARE(h.OnDisk().TIMEINTERVAL, 25);
}

void OptionsDialogTest::storedValueOffTheListShownAsItsNumber() {
  AppSettingsRecord record = StartRecord();
  record.TIMEINTERVAL = 7;
  record.SUMTIMEOUT = -1;  // what a file without the key reads as
  Harness h(record);
  // A value that is not an item, even -1, is shown as its own number and saved back unchanged when
  // nothing is touched.
  QCOMPARE(h.Get<QComboBox>("cboInterval")->currentText(), QString("7"));
  QCOMPARE(h.Get<QComboBox>("cboSumTimeout")->currentText(), QString("-1"));
  h.Click("cmdOK");
  QCOMPARE(h.OnDisk().TIMEINTERVAL, 7);
  QCOMPARE(h.OnDisk().SUMTIMEOUT, -1);
}

void OptionsDialogTest::browseReplacesThePathOrKeepsIt() {
  Harness h;
  QLineEdit* path = h.Get<QLineEdit>("txtLogPath");
  // The chooser starts from the current path; an empty answer keeps that path, so the second start
  // is the folder chosen the first time.
  h.chooser_answer = "/chosen/folder";
  h.Click("cmdBrowse");
  QCOMPARE(path->text(), QString("/chosen/folder"));
  h.chooser_answer.clear();
  h.Click("cmdBrowse");
  QCOMPARE(path->text(), QString("/chosen/folder"));
  QCOMPARE(h.chooser_starts, (std::vector<std::string>{"/var/tmp/bw logs/", "/chosen/folder"}));
}

void OptionsDialogTest::helpOpensContext1000() {
  Harness h;
  h.Click("cmdHelp");
  // Help gets context 1000 and asks nothing through the prompter.
  QCOMPARE(h.help_calls, std::vector<int>{1000});
  QCOMPARE(h.dialog->result(), 0);  // still open: neither accepted nor rejected
  QVERIFY(h.prompter.shown.empty());
}

void OptionsDialogTest::escapeCancels() {
  Harness h;
  const QByteArray before = h.FileBytes();
  h.Click("chkTray");
  // The dialog is shown so that the key press reaches it; Escape must reject it and leave the file
  // as it was.
  h.dialog->show();
  QTest::keyClick(h.dialog.get(), Qt::Key_Escape);
  QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
  QCOMPARE(h.FileBytes(), before);
}

void OptionsDialogTest::showOptionsDialogTellsOkFromCancel() {
  // Each button gets its own settings file, so the second pass does not see what the first one
  // saved.
  for (const char* button : {"cmdOK", "cmdCancel"}) {
    QTemporaryDir dir;
    bw::SettingsStore settings(dir.filePath("setting.ini").toStdString(), bw::RealFileSystem());
    settings.SaveSettings(StartRecord());
    settings.LoadSettings();
    RecordingPrompter prompter;
    // ShowOptionsDialog blocks until the dialog closes, so the clicks are queued to run once its
    // modal loop starts: tray goes from false to true, then OK or Cancel.
    QTimer::singleShot(0, [button] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) qFatal("the options dialog is not showing");
      modal->findChild<QCheckBox*>("chkTray")->click();
      modal->findChild<QPushButton*>(button)->click();
    });
    const bool confirmed = bw::ShowOptionsDialog(settings, prompter);
    QCOMPARE(confirmed, std::string(button) == "cmdOK");
    // TRAY ends true only when OK saved the click.
    QCOMPARE(settings.AppSettings().TRAY, confirmed);
  }
}

void OptionsDialogTest::textsAndButtons() {
  Harness h;
  QCOMPARE(h.dialog->windowTitle(), Text("TXT_Options"));
  auto* tabs = h.dialog->findChild<QTabWidget*>("orvTabStrip1");
  QVERIFY(tabs);
  // Three tabs, and the dialog opens on the first.
  QCOMPARE(tabs->count(), 3);
  QCOMPARE(tabs->tabText(0), Text("TXT_GENERAL"));
  QCOMPARE(tabs->tabText(1), Text("TXT_CHECKING"));
  QCOMPARE(tabs->tabText(2), Text("TXT_RESET"));
  QCOMPARE(tabs->currentIndex(), 0);
  QCOMPARE(h.Get<QCheckBox>("chkRunSync")->text(), Text("TXT_RUNSYNCTRANSFER"));
  QCOMPARE(h.Get<QCheckBox>("chkAutoCheck")->text(), Text("TXT_YES"));
  QCOMPARE(h.Get<QLabel>("lblEveryMinute")->text(), Text("TXT_EVERYMINUTE"));
  QCOMPARE(h.Get<OrvFrame>("fraAutoCheck")->Caption(), Text("TXT_APPMINIMIED2"));
  // The help button's text is the language text with its ampersand removed.
  QCOMPARE(h.Get<QPushButton>("cmdHelp")->text(), Text("TXT_Help").remove('&'));
  QVERIFY(!h.Get<QPushButton>("cmdHelp")->text().contains('&'));
  // OK is bold and the default button; Reset is not autoDefault, so it does not become the Enter
  // button when it has focus.
  QVERIFY(h.Get<QPushButton>("cmdOK")->font().bold());
  QVERIFY(!h.Get<QPushButton>("cmdCancel")->font().bold());
  QVERIFY(h.Get<QPushButton>("cmdOK")->isDefault());
  QVERIFY(!h.Get<QPushButton>("cmdReset")->autoDefault());

  QComboBox* interval = h.Get<QComboBox>("cboInterval");
  QStringList values;
  for (int i = 0; i < interval->count(); ++i) values << interval->itemText(i);
  // The fixed items of both lists, in order.
  QCOMPARE(values, QStringList({"1", "2", "3", "4", "5", "10", "15", "30", "45", "60"}));
  QComboBox* seconds = h.Get<QComboBox>("cboSumTimeout");
  values.clear();
  for (int i = 0; i < seconds->count(); ++i) values << seconds->itemText(i);
  QCOMPARE(values, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Every text of each tab is shown whole at the dialog's opening size, inside its frame.
// BW_SHOTS=<folder> also saves a picture of each tab there.
void OptionsDialogTest::noTextIsClipped() {
  Harness h;
  h.dialog->show();
  // Waits until the window is exposed so that the geometry checked below is final.
  QVERIFY(QTest::qWaitForWindowExposed(h.dialog.get()));
  auto* tabs = h.dialog->findChild<QTabWidget*>("orvTabStrip1");
  const char* shots[] = {"options-general.png", "options-checking.png", "options-reset.png"};
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    // Lets the newly chosen tab lay out before it is grabbed and measured.
    QApplication::processEvents();
    if (const QByteArray folder = qgetenv("BW_SHOTS"); !folder.isEmpty()) {
      h.dialog->grab().save(QString::fromLocal8Bit(folder) + "/" + shots[tab]);
    }
    QWidget* page = tabs->widget(tab);
    for (OrvFrame* frame : page->findChildren<OrvFrame*>()) {
      QVERIFY(frame->isVisible());
      // Each frame must lie wholly inside its page.
      QVERIFY2(page->rect().contains(frame->geometry()), qPrintable(frame->objectName()));
      // Direct children only, so that each child is checked against the frame that holds it;
      // nested frames are reached through the outer loop.
      for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        QVERIFY2(frame->ClientRect().contains(child->geometry()), qPrintable(name));
        auto* label = qobject_cast<QLabel*>(child);
        // A wrapping label must be tall enough for its text wrapped at its current width.
        if (label && label->wordWrap()) {
          QVERIFY2(child->height() >= label->heightForWidth(child->width()), qPrintable(name));
        } else {
          // Other widgets need at least their minimum width and, except for line edits whose text
          // can scroll, their preferred width.
          QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(name));
          QVERIFY2(child->width() >= child->sizeHint().width() || qobject_cast<QLineEdit*>(child),
                   qPrintable(name));
        }
      }
    }
  }
}

BW_UI_TEST(OptionsDialogTest);

#include "options_dialog_test.moc"
