// The synchronisation dialog on the offscreen platform: what OK writes into the project table,
// what Cancel leaves alone, the browse button, and the plan for the values typed: its counts line
// and its list of actions, each of which may be left out.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/stop_token.h"
#include "project/check_engine.h"
#include "project/project_definition.h"
#include "support/temp_tree.h"
#include "sync/sync_plan.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"
#include "ui/frm_syncronize.h"
#include "ui/sync_plan_model.h"
#include "ui/ui_test_registry.h"

using bw::FrmSyncronize;
using bw::Projects;
using bw::SyncPreview;
using bw::SyncRules;

namespace {

// An id of its own, so the windows' tests never share its record.
constexpr int kId = 900;

// The project record every test starts from, since init() writes it to Projects()[kId];
// SyncModified, SyncAllNew and SyncOnlyNewer are left at the record's defaults, which
// opensWithTheProjectsValues expects to show as unticked boxes.
bw::ProjectDefinition Stored() {
  bw::ProjectDefinition p;
  p.ProjectFile = "/projects/photos.ssp";
  p.Path = "/data/photos";
  p.TargetPath = "/mirror/photos";
  p.Rules.SyncNew = true;
  p.Rules.SyncDelete = true;
  p.Rules.SyncWarning = true;
  return p;
}

// Compares every field the dialog could write, plus Modified; Rules.Deletion is not among them, so
// the deletion mode is checked on its own in deletionModeRoundTrips.
bool SameSettings(const bw::ProjectDefinition& a, const bw::ProjectDefinition& b) {
  return a.ProjectFile == b.ProjectFile && a.Path == b.Path && a.TargetPath == b.TargetPath &&
         a.Rules.SyncNew == b.Rules.SyncNew && a.Rules.SyncModified == b.Rules.SyncModified &&
         a.Rules.SyncDelete == b.Rules.SyncDelete && a.Rules.SyncAllNew == b.Rules.SyncAllNew &&
         a.Rules.SyncOnlyNewer == b.Rules.SyncOnlyNewer &&
         a.Rules.SyncWarning == b.Rules.SyncWarning && a.Modified == b.Modified;
}

// A watched folder of three new files (11 bytes in all), checked, with the dialog's project
// pointing at it.
struct CheckedFolder {
  // Sizes add up to 3 + 4 + 4 = 11 bytes, the figure the "(11 Bytes)" expectations rely on; the
  // paths are relative to the temporary root.
  bw::test::TempTree tree{
      {"data/a.txt", "aaa"}, {"data/b.txt", "bbbb"}, {"data/sub/c.txt", "cccc"}};
  // Holds the check result that Preview plans from, so it must outlive every planning call the
  // dialog makes on it.
  bw::ProjectState state;

  // The record is set up before the check runs, and the check uses a stop token that is never
  // stopped; afterwards the shared project is pointed at the temporary folders, overriding what
  // init() stored, so a dialog built later opens on this target.
  CheckedFolder() {
    state.record.Path = tree.Path("data");
    state.record.TargetPath = tree.Path("mirror");
    state.record.AllFiles = true;
    state.record.IncludeSubfolders = true;
    bw::CheckSettings settings;
    settings.report.logging = false;
    bw::StopToken never;
    bw::CheckEnvironment env(bw::RealFileSystem(), never);
    // qFatal ends the process, so no test ever plans from a partial check.
    if (!bw::CheckSync(state, settings, env).completed) qFatal("the check did not complete");
    Projects()[kId].Path = state.record.Path;
    Projects()[kId].TargetPath = state.record.TargetPath;
  }
  // Passes the typed target and ticked rules to the real planner, with the dialog's stop token
  // forwarded so its cancellation reaches the planning.
  std::optional<bw::SyncPlanPreview> Preview(const std::string& target, const SyncRules& rules,
                                             const bw::StopToken& stop) {
    bw::SyncPlanOptions options;
    options.target = target;
    return bw::PreviewSyncPlan(state, rules, options, bw::RealFileSystem(), &stop);
  }
};

// Looks the control up by object name through all descendants; a missing one aborts at once, so
// callers never dereference null and a renamed control fails loudly.
template <typename T>
T* Child(QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(name);
  if (!child) qFatal("no child %s", name);
  return child;
}

// Waits until the dialog shows the plan for its values as they are now (planned on a worker).
bool Settled(const FrmSyncronize& dialog) {
  // qWaitFor keeps processing events while it polls, which lets the worker's result be delivered;
  // it returns false if planning has not finished before its timeout.
  return QTest::qWaitFor([&dialog] { return !dialog.Planning(); });
}

// A preview function that plans only once the test releases the target folder it is asked
// about, whatever the stop token says; the copies it counts are the target's length, so whose
// plan is shown can be told apart.
class Gate {
 public:
  // The returned function captures this, so the Gate must outlive every worker still running it;
  // that is why each test releases every target it started before the Gate goes out of scope.
  bw::SyncPreviewFunction Function() {
    return [this](const std::string& target, const SyncRules&, const bw::StopToken&) {
      // Counted before blocking, so a test can tell that a plan has started even while it is held
      // back.
      ++calls;
      {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups and also lets a call through at once when
        // its target was released before it began waiting.
        opened_.wait(lock, [&] { return released_.count(target) > 0; });
      }
      bw::SyncPlanPreview p;
      p.plan.emplace();
      // Each plan's copy count is its target's length: "/mirror/photos" gives 14 copies and
      // "/mirror/newer/target" gives 20.
      p.counts.copies = target.size();
      ++done;
      return std::optional(std::move(p));
    };
  }
  // notify_all wakes every waiting worker, whatever target it is waiting for, and each one
  // re-checks its own target; a released target stays released, so later calls for it return at
  // once.
  void Release(const std::string& target) {
    const std::lock_guard lock(mutex_);
    released_.insert(target);
    opened_.notify_all();
  }
  // Builds the line the dialog should show for a Gate plan of this target, using the same
  // formatting function.
  static QString CountsOf(const std::string& target) {
    return bw::SyncPreviewText(SyncPreview{.copies = target.size()});
  }

  // Atomic because workers on the pool increment these while the test thread reads them.
  std::atomic<int> calls = 0;
  std::atomic<int> done = 0;

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  std::set<std::string> released_;
};

// Answers the modal dialog opened under `parent` by clicking `button` once it runs.
void ClickWhenShown(QWidget& parent, const char* button) {
  // A zero-delay timer fires only once an event loop runs, which here is the modal loop
  // ShowSyncDialog enters; using parent as context drops the call if parent is destroyed first.
  QTimer::singleShot(0, &parent, [&parent, button] {
    auto* dialog = parent.findChild<FrmSyncronize*>();
    if (!dialog) qFatal("no dialog");
    Child<QPushButton>(*dialog, button)->click();
  });
}

}  // namespace

class SyncDialogTest : public QObject {
  Q_OBJECT

  int pool_threads_ = 0;

 private slots:
  // The saved count is restored in cleanupTestCase.
  void initTestCase() {
    // Room for a plan the tests hold back beside the one that follows it, on any machine.
    pool_threads_ = QThreadPool::globalInstance()->maxThreadCount();
    // At least 4 threads, so a worker blocked in a Gate never makes the next plan queue behind it;
    // otherwise waiting for a second call would time out.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(pool_threads_, 4));
  }
  void cleanupTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(pool_threads_); }
  // Runs before each test, so values an earlier test wrote with OK never carry over.
  void init() { Projects()[kId] = Stored(); }

  // Each box must mirror its own rule, and OK is shown in bold while Cancel is not.
  void opensWithTheProjectsValues() {
    FrmSyncronize dialog;
    dialog.setWindowID(kId);
    dialog.Initialise();
    QCOMPARE(dialog.windowTitle(), QString("Options"));
    QCOMPARE(Child<QLineEdit>(dialog, "txtProject")->text(), QString("/projects/photos.ssp"));
    QCOMPARE(Child<QLineEdit>(dialog, "txtSource")->text(), QString("/data/photos"));
    QCOMPARE(Child<QLineEdit>(dialog, "txtTarget")->text(), QString("/mirror/photos"));
    QVERIFY(Child<QCheckBox>(dialog, "chkNew")->isChecked());
    QVERIFY(!Child<QCheckBox>(dialog, "chkModified")->isChecked());
    QVERIFY(Child<QCheckBox>(dialog, "chkDelete")->isChecked());
    QVERIFY(!Child<QCheckBox>(dialog, "chkAllNew")->isChecked());
    QVERIFY(!Child<QCheckBox>(dialog, "chkOnlyNewer")->isChecked());
    QVERIFY(Child<QCheckBox>(dialog, "chkWarning")->isChecked());
    QCOMPARE(Child<QPushButton>(dialog, "cmdHelp")->text(), QString("Help"));
    QVERIFY(Child<QPushButton>(dialog, "cmdOK")->font().bold());
    QVERIFY(!Child<QPushButton>(dialog, "cmdCancel")->font().bold());

    // Each opening reads the values afresh.
    Projects()[kId].Rules.SyncModified = true;
    Projects()[kId].TargetPath = "/elsewhere";
    // A second Initialise on the same open dialog, with no close in between.
    dialog.Initialise();
    QVERIFY(Child<QCheckBox>(dialog, "chkModified")->isChecked());
    QCOMPARE(Child<QLineEdit>(dialog, "txtTarget")->text(), QString("/elsewhere"));
  }

  // OK stores the target exactly as typed, spaces included, with no checking.
  void okWritesTheRulesAndTheTargetAsTyped() {
    FrmSyncronize dialog;
    dialog.setWindowID(kId);
    dialog.Initialise();
    Child<QCheckBox>(dialog, "chkNew")->setChecked(false);
    Child<QCheckBox>(dialog, "chkModified")->setChecked(true);
    Child<QCheckBox>(dialog, "chkAllNew")->setChecked(true);
    Child<QCheckBox>(dialog, "chkOnlyNewer")->setChecked(true);
    Child<QCheckBox>(dialog, "chkWarning")->setChecked(false);
    // Not a folder at all: judging it is StartSync's business.
    Child<QLineEdit>(dialog, "txtTarget")->setText(" relative/ target ");
    Child<QPushButton>(dialog, "cmdOK")->click();

    // OK both sets DoContinue and accepts the dialog.
    QVERIFY(dialog.DoContinue());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const bw::ProjectDefinition& p = Projects()[kId];
    QVERIFY(!p.Rules.SyncNew);
    QVERIFY(p.Rules.SyncModified);
    // Still true because its box was never touched.
    QVERIFY(p.Rules.SyncDelete);
    QVERIFY(p.Rules.SyncAllNew);
    QVERIFY(p.Rules.SyncOnlyNewer);
    QVERIFY(!p.Rules.SyncWarning);
    QCOMPARE(p.TargetPath, std::string(" relative/ target "));
    // Neither marked modified nor touched otherwise.
    QVERIFY(!p.Modified);
    // The source path is not something OK writes.
    QCOMPARE(p.Path, std::string("/data/photos"));
  }

  // ShowSyncDialog returns an optional that has a value on OK, even when nothing was changed.
  void okWithUnchangedValuesReturnsTrue() {
    QWidget parent;
    ClickWhenShown(parent, "cmdOK");
    QVERIFY(bw::ShowSyncDialog(kId, &parent, {}));
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

  // Each box is flipped from its stored state and the target is retyped, then Cancel must discard
  // all of it, so the optional comes back empty.
  void cancelAfterTickingChangesNothing() {
    QWidget parent;
    QTimer::singleShot(0, &parent, [&parent] {
      auto* dialog = parent.findChild<FrmSyncronize*>();
      if (!dialog) qFatal("no dialog");
      for (const char* name :
           {"chkNew", "chkModified", "chkDelete", "chkAllNew", "chkOnlyNewer", "chkWarning"}) {
        Child<QCheckBox>(*dialog, name)->toggle();
      }
      Child<QLineEdit>(*dialog, "txtTarget")->setText("/other");
      Child<QPushButton>(*dialog, "cmdCancel")->click();
    });
    QVERIFY(!bw::ShowSyncDialog(kId, &parent, {}));
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

  // Escape and the close box answer like Cancel, even on a dialog once closed with OK.
  void escapeAndCloseBoxDoNotContinue() {
    FrmSyncronize dialog;
    dialog.setWindowID(kId);
    dialog.Initialise();
    // Setting DoContinue beforehand stands for an earlier OK; Escape must reset it to false, not
    // just leave it as it was.
    dialog.setDoContinue(true);
    dialog.show();
    // A change made before Escape, which must not reach the project.
    Child<QCheckBox>(dialog, "chkModified")->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.DoContinue());
    QVERIFY(!dialog.isVisible());

    dialog.setDoContinue(true);
    // The close box goes through close(), which must answer like Cancel too.
    dialog.show();
    dialog.close();
    QVERIFY(!dialog.DoContinue());
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

  // setText still changes read-only fields from code; OK must not copy either of them back into
  // the project.
  void projectAndSourceFieldsAreNotWrittenBack() {
    FrmSyncronize dialog;
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* project = Child<QLineEdit>(dialog, "txtProject");
    auto* source = Child<QLineEdit>(dialog, "txtSource");
    QVERIFY(project->isReadOnly());
    QVERIFY(source->isReadOnly());
    project->setText("/projects/other.ssp");
    source->setText("/somewhere/else");
    Child<QPushButton>(dialog, "cmdOK")->click();
    QVERIFY(dialog.DoContinue());
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

  void browseReplacesTheTargetOnlyWhenAFolderIsPicked() {
    std::string answer;
    std::vector<std::pair<std::string, std::string>> asked;  // start, title
    // The second constructor argument picks a folder; it is given the current target text and a
    // title, and an empty answer means the pick was cancelled.
    FrmSyncronize dialog({}, [&](QWidget*, const std::string& start, const std::string& title) {
      asked.emplace_back(start, title);
      return answer;
    });
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* target = Child<QLineEdit>(dialog, "txtTarget");
    // findChild works for any QObject, so the browse action is found like the widgets.
    auto* browse = Child<QAction>(dialog, "actBrowse");
    target->setText("/typed/by hand");
    browse->trigger();
    // An empty answer leaves the typed text as it was.
    QCOMPARE(target->text(), QString("/typed/by hand"));
    answer = "/picked";
    browse->trigger();
    QCOMPARE(target->text(), QString("/picked"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/typed/by hand", "Select folder"}, {"/typed/by hand", "Select folder"}};
    // Both calls start from "/typed/by hand", because the cancelled first pick did not change the
    // field.
    QCOMPARE(asked, expected);

    // A cancelled browse then OK: the typed text is what gets stored.
    answer.clear();
    target->setText("/typed/again");
    browse->trigger();
    Child<QPushButton>(dialog, "cmdOK")->click();
    // The empty answer from the browse just before leaves the typed text, and OK stores it.
    QCOMPARE(Projects()[kId].TargetPath, std::string("/typed/again"));
  }

  void helpOpensItsTopicAndStaysOpen() {
    std::vector<int> topics;
    // The third constructor argument handles help and receives the context the dialog passes.
    FrmSyncronize dialog({}, {}, [&](int context) { topics.push_back(context); });
    dialog.setWindowID(kId);
    dialog.Initialise();
    dialog.show();
    Child<QPushButton>(dialog, "cmdHelp")->click();
    QCOMPARE(topics, std::vector<int>{3000});
    QVERIFY(dialog.isVisible());
    // Help neither closes the dialog nor sets DoContinue.
    QVERIFY(!dialog.DoContinue());
  }

  // The plan follows the boxes and the deletion mode, each set asked for once.
  void previewFollowsTheRules() {
    std::vector<SyncRules> asked;
    // Records each rules set it is asked about; copies are 3 only when SyncNew is ticked and
    // deletions 1 only when SyncDelete is, so the line shows which rules were planned.
    auto preview = [&](const std::string&, const SyncRules& rules, const bw::StopToken&) {
      asked.push_back(rules);
      bw::SyncPlanPreview p;
      p.plan.emplace();
      // Bytes stay zero, hence "(0 Bytes)" in the expected line.
      p.counts.copies = rules.SyncNew ? 3 : 0;
      p.counts.deletions = rules.SyncDelete ? 1 : 0;
      return std::optional(std::move(p));
    };
    FrmSyncronize dialog(preview);
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* line = Child<QLabel>(dialog, "lblPreview");
    QVERIFY(Settled(dialog));
    // Initialise starts exactly one plan, for the values it loaded.
    QCOMPARE(asked.size(), size_t(1));
    QVERIFY(asked.back().SyncNew && asked.back().SyncDelete && asked.back().SyncWarning);
    QVERIFY(line->text().startsWith("Copy 3 files (0 Bytes), move 0, delete 1 file (0 Bytes)"));

    Child<QCheckBox>(dialog, "chkDelete")->setChecked(false);
    QVERIFY(Settled(dialog));
    QVERIFY(!asked.back().SyncDelete);
    QVERIFY(line->text().contains("delete 0 files"));
    // Changing the deletion mode is a new rules set too, so this is the third plan.
    Child<QRadioButton>(dialog, "optVersions")->setChecked(true);
    QVERIFY(Settled(dialog));
    QCOMPARE(asked.back().Deletion, bw::DeletionMode::Versions);
    QCOMPARE(asked.size(), size_t(3));

    // Back to rules already asked about: the line follows at once, without planning again.
    Child<QRadioButton>(dialog, "optTrash")->setChecked(true);
    Child<QCheckBox>(dialog, "chkDelete")->setChecked(true);
    QVERIFY(!dialog.Planning());
    QCOMPARE(asked.size(), size_t(3));
    QVERIFY(line->text().contains("delete 1 file"));
  }

  void previewLineWithoutACheckResult() {
    std::atomic<int> calls = 0;
    // Returning no preview stands for a project that has not been checked yet.
    FrmSyncronize unchecked([&](const std::string&, const SyncRules&, const bw::StopToken&) {
      ++calls;
      return std::optional<bw::SyncPlanPreview>();
    });
    unchecked.setWindowID(kId);
    unchecked.Initialise();
    Child<QCheckBox>(unchecked, "chkAllNew")->setChecked(true);
    QVERIFY(Settled(unchecked));
    // Only "more than zero" is checked, because the opening values and the tick may each lead to a
    // call.
    QVERIFY(calls > 0);
    const QString text = Child<QLabel>(unchecked, "lblPreview")->text();
    QVERIFY(text.startsWith("No check result is available yet"));
    // With no plan the list is empty and there is nothing to untick.
    QCOMPARE(unchecked.Model()->rowCount(), 0);
    QVERIFY(!Child<QPushButton>(unchecked, "cmdUntickAll")->isEnabled());

    // A dialog built with no preview function shows the same no-result line.
    FrmSyncronize without;
    without.setWindowID(kId);
    without.Initialise();
    QCOMPARE(Child<QLabel>(without, "lblPreview")->text(), text);
    // The plan the tick replaced may still be returning, and `calls` is about to go.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
  }

  // While a plan is being made the dialog goes on: keys are taken, the line says so, the old list
  // is greyed and OK works; the counts follow once the plan is there.
  void planningLeavesTheDialogResponsive() {
    // Every plan blocks until its target is released, so the dialog stays in the planning state
    // for as long as the test needs.
    Gate gate;
    FrmSyncronize dialog(gate.Function());
    dialog.setWindowID(kId);
    dialog.Initialise();
    dialog.show();
    // Key clicks only reach the field once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* line = Child<QLabel>(dialog, "lblPreview");
    auto* target = Child<QLineEdit>(dialog, "txtTarget");
    auto* list = Child<QTreeView>(dialog, "lstPlan");
    const QString planning = QString::fromStdString(bw::LangText("TXT_SYNC_PLANNING"));
    // The first plan starts on a worker after Initialise, so the test waits for it.
    QTRY_COMPARE(gate.calls.load(), 1);
    QVERIFY(dialog.Planning());
    QCOMPARE(line->text(), planning);
    QVERIFY(!list->isEnabled());
    QVERIFY(!Child<QPushButton>(dialog, "cmdTickAll")->isEnabled());
    QVERIFY(Child<QPushButton>(dialog, "cmdOK")->isEnabled());

    // Typed and taken back while the plan is made: the same values, so no second plan.
    QTest::keyClick(target, Qt::Key_End);
    // keyClicks appends after End, giving "/mirror/photos/x"; the two backspaces then bring back
    // the original text.
    QTest::keyClicks(target, "/x");
    QCOMPARE(target->text(), QString("/mirror/photos/x"));
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClick(target, Qt::Key_Backspace);
    // FlushPreview takes up the pending change at once instead of waiting for typing to pause; the
    // values equal those already being planned, so no second call is made.
    dialog.FlushPreview();
    QCOMPARE(gate.calls.load(), 1);
    QCOMPARE(line->text(), planning);

    // The plan is let go; its 14 copies must appear and the list must be enabled again.
    gate.Release("/mirror/photos");
    QTRY_VERIFY(!dialog.Planning());
    QCOMPARE(line->text(), Gate::CountsOf("/mirror/photos"));
    QVERIFY(list->isEnabled());
  }

  // A plan for values changed meanwhile never replaces the one for the values shown, whichever
  // is done first.
  void onlyTheNewestPlanIsShown() {
    // Both orders in which the two plans can finish.
    const struct { bool older_first; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
      Gate gate;
      FrmSyncronize dialog(gate.Function());
      dialog.setWindowID(kId);
      dialog.Initialise();
      auto* line = Child<QLabel>(dialog, "lblPreview");
      QTRY_COMPARE(gate.calls.load(), 1);
      // A different length from "/mirror/photos" (20 against 14), so the counts show whose plan is
      // on screen.
      const std::string newer = "/mirror/newer/target";
      Child<QLineEdit>(dialog, "txtTarget")->setText(QString::fromStdString(newer));
      // Starts the second plan right away while the first is still blocked, which needs two pool
      // threads at once.
      dialog.FlushPreview();
      QTRY_COMPARE(gate.calls.load(), 2);

      const std::string first = c.older_first ? "/mirror/photos" : newer;
      const std::string second = c.older_first ? newer : "/mirror/photos";
      // One worker stays blocked, so an active count of 1 means the released one has returned;
      // processEvents then delivers its queued result to the dialog.
      gate.Release(first);
      // Every answer the finished worker sent has arrived.
      QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
      QCoreApplication::processEvents();
      // When the older plan finishes first it is dropped and the dialog still waits for the newer
      // one; when the newer finishes first it is shown at once, with the older worker still
      // blocked.
      QCOMPARE(dialog.Planning(), c.older_first);
      QCOMPARE(line->text(), c.older_first
                                 ? QString::fromStdString(bw::LangText("TXT_SYNC_PLANNING"))
                                 : Gate::CountsOf(newer));
      gate.Release(second);
      QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
      QCoreApplication::processEvents();
      QVERIFY(!dialog.Planning());
      QCOMPARE(line->text(), Gate::CountsOf(newer));
      // The model holds the newer plan: 20 copies.
      QCOMPARE(dialog.Model()->Preview()->counts.copies, newer.size());
    }
  }

  // OK and Cancel close the dialog at once, and the plan still being made finds it gone.
  void closingDoesNotWaitForThePlan() {
    // The Gate is declared outside the parent's scope so that it outlives the dialog and the
    // worker still blocked in it.
    for (const char* button : {"cmdOK", "cmdCancel"}) {
      Gate gate;
      {
        QWidget parent;
        QTimer::singleShot(0, &parent, [&parent, &gate, button] {
          auto* dialog = parent.findChild<FrmSyncronize*>();
          if (!dialog) qFatal("no dialog");
          // Waits inside the modal loop until the plan has started, so the click lands while
          // planning is still in progress.
          if (!QTest::qWaitFor([&gate] { return gate.calls == 1; })) qFatal("never planned");
          Child<QPushButton>(*dialog, button)->click();
        });
        const std::optional<bw::SyncLeftOut> left_out =
            bw::ShowSyncDialog(kId, &parent, gate.Function());
        // OK returns the left-out set; Cancel returns no value.
        QCOMPARE(left_out.has_value(), std::string(button) == "cmdOK");
        // By the time ShowSyncDialog returns, the dialog is no longer a child of parent.
        QVERIFY(!parent.findChild<FrmSyncronize*>());
      }
      // No plan has finished, so the dialog closed without waiting for it.
      QCOMPARE(gate.done.load(), 0);
      // Lets the orphaned worker finish, then waits until the pool is idle and drains its late
      // result before the Gate is destroyed.
      gate.Release("/mirror/photos");
      QTRY_COMPARE(gate.done.load(), 1);
      QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
      QCoreApplication::processEvents();
    }
  }

  void countsLine() {
    using bw::SyncPreviewText;
    // Fields left out of each designated initialiser are zero. 56,700,000 bytes reads 56.7 MB and
    // 1000 bytes reads 1 KB, so units step by 1000; a count of 1 takes "file", and refused actions
    // read "left alone".
    const struct {
      SyncPreview counts;
      const char* text;
    } cases[] = {
        {{.copies = 1234,
          .deletions = 12,
          .refused = 2,
          .moves = 3,
          .up_to_date = 40,
          .copy_bytes = 56'700'000,
          .delete_bytes = 1'200'000},
         "Copy 1,234 files (56.7 MB), move 3, delete 12 files (1.2 MB); 40 up to date; 2 left "
         "alone."},
        {{.copies = 1, .deletions = 1, .copy_bytes = 999, .delete_bytes = 1000},
         "Copy 1 file (999 Bytes), move 0, delete 1 file (1 KB); 0 up to date; 0 left alone."},
        {{.up_to_date = 1'000'000},
         "Copy 0 files (0 Bytes), move 0, delete 0 files (0 Bytes); 1,000,000 up to date; 0 left "
         "alone."},
    };
    for (const auto& c : cases) QCOMPARE(SyncPreviewText(c.counts), QString(c.text));
  }

  // A real check of a temporary folder, planned for whatever is typed as the target folder.
  void previewFollowsTheTypedTarget() {
    // Built before the dialog, because its constructor points the project at the temporary target
    // that Initialise then reads.
    CheckedFolder folder;
    std::atomic<int> calls = 0;
    FrmSyncronize dialog(
        [&](const std::string& target, const SyncRules& rules, const bw::StopToken& stop) {
          ++calls;
          return folder.Preview(target, rules, stop);
        });
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* line = Child<QLabel>(dialog, "lblPreview");
    auto* target = Child<QLineEdit>(dialog, "txtTarget");
    QVERIFY(Settled(dialog));
    QVERIFY(line->text().startsWith("Copy 3 files (11 Bytes), move 0, delete 0 files"));
    // One row for each of the three new files.
    QCOMPARE(dialog.Model()->rowCount(), 3);

    // A target inside the source or equal to it is refused, a relative path is reported as not
    // existing, and a folder not there yet gets all three copies; OK stays enabled in every case.
    const struct {
      std::string typed;
      QString shown;  // how the line starts
      int rows;
    } cases[] = {
        {folder.tree.Path("data/sub"), QString(bw::kSyncRefusedMessage), 0},
        {folder.tree.Path("data"), QString(bw::kSyncRefusedMessage), 0},
        {"relative/target", QString::fromStdString(bw::LangText("TXT_FOLDER_NOT_EXIST2")), 0},
        {folder.tree.Path("fresh"), "Copy 3 files (11 Bytes)", 3},
    };
    for (const auto& c : cases) {
      // Snapshot taken so each case can expect exactly one more call, although the text is typed
      // one key at a time.
      const int before = calls;
      target->clear();
      QTest::keyClicks(target, QString::fromStdString(c.typed));
      // Planned once the typing pauses, not per key.
      QTRY_COMPARE(calls.load(), before + 1);
      QVERIFY(Settled(dialog));
      QVERIFY2(line->text().startsWith(c.shown), qPrintable(line->text()));
      QCOMPARE(dialog.Model()->rowCount(), c.rows);
      QVERIFY(Child<QPushButton>(dialog, "cmdOK")->isEnabled());
    }
    // A target typed before is not planned again.
    target->setText(QString::fromStdString(folder.tree.Path("data/sub")));
    dialog.FlushPreview();
    QVERIFY(!dialog.Planning());
    // One plan for the opening values plus one for each of the four cases.
    QCOMPARE(calls.load(), 5);
    QVERIFY(line->text().startsWith(bw::kSyncRefusedMessage));
  }

  // Every action is listed, up-to-date and refused ones too; only what the run would carry out
  // has a box.
  void listShowsEveryAction() {
    // SetPlan takes this shared pointer; the same preview is handed over again further down.
    auto preview = std::make_shared<bw::SyncPlanPreview>();
    bw::SyncCollection& plan = preview->plan.emplace();
    plan.SourceRoot = "/data";
    plan.TargetRoot = "/mirror";
    // Each entry gives a plan action to add and what its row must show: files under SourceRoot are
    // shown relative to it, a file outside it is shown in full, a move shows "from -> to" and no
    // size, and 1500 bytes reads 1.5 KB.
    const struct {
      const char* name;
      bw::SyncAction action;
      int64_t size;
      const char* moved_from;
      const char* reason;
      bool up_to_date;
      // What the row shows.
      const char* action_text;
      const char* file;
      const char* size_text;
      const char* note;
      bool box;
    } rows[] = {
        {"/data/a.txt", bw::SyncAction::Copy, 1500, "", "", false, "copy", "a.txt", "1.5 KB", "",
         true},
        {"/data/sub/b.txt", bw::SyncAction::CopyUnchanged, 7, "", "", true, "copy unchanged",
         "sub/b.txt", "7 Bytes", "up to date", false},
        {"/data/new/c.txt", bw::SyncAction::Move, 9, "/data/old/c.txt", "", false, "move",
         "old/c.txt -> new/c.txt", "", "", true},
        {"/data/gone.txt", bw::SyncAction::Delete, 4, "", "", false, "delete", "gone.txt",
         "4 Bytes", "", true},
        {"/elsewhere/d.txt", bw::SyncAction::Copy, 2, "", bw::kOutsideSourceFolder, false, "copy",
         "/elsewhere/d.txt", "2 Bytes", bw::kOutsideSourceFolder, false},
    };
    for (const auto& r : rows) {
      // Non-moves get an empty move source and an empty skip reason, so every row goes through the
      // same setters.
      bw::SyncClass* item = plan.Add(r.name, r.action);
      plan.SetSource(*item, r.size, {}, {});
      plan.SetMove(*item, r.moved_from, "");
      plan.SetSkipReason(*item, r.reason);
      item->SetUpToDate(r.up_to_date);
    }
    // Counts come from the plan itself, so they can be compared with the model's counts once
    // everything is ticked again.
    preview->counts = bw::CountPlan(plan);
    bw::SyncPlanModel model;
    model.SetPlan(preview);
    QCOMPARE(model.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
      const auto& r = rows[row];
      auto cell = [&](int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
      };
      QCOMPARE(cell(bw::SyncPlanModel::kAction).toString(), QString(r.action_text));
      QCOMPARE(cell(bw::SyncPlanModel::kFile).toString(), QString(r.file));
      QCOMPARE(cell(bw::SyncPlanModel::kSize).toString(), QString(r.size_text));
      QCOMPARE(cell(bw::SyncPlanModel::kNote).toString(), QString(r.note));
      // Only the action column carries the checkable flag, and only rows the run would carry out
      // have it.
      const bool box =
          model.flags(model.index(row, bw::SyncPlanModel::kAction)) & Qt::ItemIsUserCheckable;
      QCOMPARE(box, r.box);
      QCOMPARE(cell(bw::SyncPlanModel::kAction, Qt::CheckStateRole).isValid(), r.box);
    }

    // Unticking moves an action from its count to the left-alone one; the others cannot be
    // unticked.
    QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(3, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(4, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.LeftOut(), (std::set<std::string>{"/data/a.txt", "/data/gone.txt"}));
    // Copies drop to 0 with 0 bytes, since the copy outside the source was refused from the start,
    // and deletions drop to 0; refused goes from 1 to 3 with the two unticked actions, while the
    // move and the up-to-date file stay as they were.
    const SyncPreview counts = model.Counts();
    QCOMPARE(counts.copies, size_t(0));
    QCOMPARE(counts.copy_bytes, int64_t(0));
    QCOMPARE(counts.deletions, size_t(0));
    QCOMPARE(counts.moves, size_t(1));
    QCOMPARE(counts.up_to_date, size_t(1));
    QCOMPARE(counts.refused, size_t(3));

    // A new plan keeps what was unticked for the same files.
    model.SetPlan(preview);
    QCOMPARE(model.LeftOut(), (std::set<std::string>{"/data/a.txt", "/data/gone.txt"}));
    model.SetAllTicked(true);
    QVERIFY(model.LeftOut().empty());
    QCOMPARE(model.Counts(), preview->counts);
    // Unticking all leaves out only the tickable rows (the copy, the move under its new name, and
    // the delete), never the up-to-date or the refused one.
    model.SetAllTicked(false);
    QCOMPARE(model.LeftOut(),
             (std::set<std::string>{"/data/a.txt", "/data/new/c.txt", "/data/gone.txt"}));
  }

  // What the user unticks (by mouse, by keyboard, or all at once) is what OK hands to the run.
  void untickedActionsAreHandedToTheRun() {
    // A real check, so the list holds three copy rows.
    CheckedFolder folder;
    QWidget parent;
    std::string unticked;
    QTimer::singleShot(0, &parent, [&parent, &unticked] {
      auto* dialog = parent.findChild<FrmSyncronize*>();
      if (!dialog) qFatal("no dialog");
      auto* list = Child<QTreeView>(*dialog, "lstPlan");
      auto* line = Child<QLabel>(*dialog, "lblPreview");
      if (!Settled(*dialog)) qFatal("never planned");
      // Tab reaches the list from the target field.
      Child<QLineEdit>(*dialog, "txtTarget")->setFocus();
      // Capped at 20 presses, so a list outside the tab chain fails here rather than looping for
      // ever.
      for (int i = 0; i < 20 && dialog->focusWidget() != list; ++i) {
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
      }
      if (dialog->focusWidget() != list) qFatal("Tab never reaches the list");
      Child<QPushButton>(*dialog, "cmdUntickAll")->click();
      // After unticking all nothing is copied; ticking all restores the three copies.
      if (!line->text().startsWith("Copy 0 files")) qFatal("%s", qPrintable(line->text()));
      Child<QPushButton>(*dialog, "cmdTickAll")->click();
      // Space on the current row unticks it, whichever column is current.
      list->setCurrentIndex(dialog->Model()->index(1, bw::SyncPlanModel::kFile));
      QTest::keyClick(list, Qt::Key_Space);
      // The file left out is read back from the model, since the order of the rows is not fixed
      // here.
      unticked = dialog->Model()->Action(1)->FileName();
      // Three copies with one unticked gives "2 files" and "1 left alone."
      if (!line->text().contains("2 files") || !line->text().endsWith("1 left alone.")) {
        qFatal("%s", qPrintable(line->text()));
      }
      Child<QPushButton>(*dialog, "cmdOK")->click();
    });
    const std::optional<std::set<std::string>> left_out = bw::ShowSyncDialog(
        kId, &parent,
        [&](const std::string& target, const SyncRules& rules, const bw::StopToken& stop) {
          return folder.Preview(target, rules, stop);
        });
    QVERIFY(left_out.has_value());
    // OK hands over exactly the one unticked file.
    QCOMPARE(*left_out, std::set<std::string>{unticked});
  }

  void deletionModeRoundTrips() {
    const struct {
      bw::DeletionMode stored;
      const char* shown;
      const char* picked;
      bw::DeletionMode written;
    } cases[] = {
        {bw::DeletionMode::Trash, "optTrash", "optVersions", bw::DeletionMode::Versions},
        {bw::DeletionMode::Versions, "optVersions", "optPermanent", bw::DeletionMode::Permanent},
        {bw::DeletionMode::Permanent, "optPermanent", "optTrash", bw::DeletionMode::Trash},
    };
    for (const auto& c : cases) {
      for (const char* button : {"cmdCancel", "cmdOK"}) {
        // Set again before each dialog, so an OK in the previous pass never changes what the next
        // one opens with.
        Projects()[kId].Rules.Deletion = c.stored;
        FrmSyncronize dialog;
        dialog.setWindowID(kId);
        dialog.Initialise();
        QVERIFY(Child<QRadioButton>(dialog, c.shown)->isChecked());
        // TickedRules reports the mode the radio buttons show.
        QCOMPARE(dialog.TickedRules().Deletion, c.stored);
        Child<QRadioButton>(dialog, c.picked)->setChecked(true);
        // The buttons are exclusive: picking one clears the stored one.
        QVERIFY(!Child<QRadioButton>(dialog, c.shown)->isChecked());
        Child<QPushButton>(dialog, button)->click();
        const bool ok = std::string(button) == "cmdOK";
        // Cancel keeps the stored mode and OK writes the picked one.
        QCOMPARE(Projects()[kId].Rules.Deletion, ok ? c.written : c.stored);
      }
    }
  }

  // Every text fits its control, the longest preview line included.
  void nothingIsClipped() {
    // Large counts in every field give the longest counts line the dialog can show.
    FrmSyncronize dialog([](const std::string&, const SyncRules&, const bw::StopToken&) {
      bw::SyncPlanPreview p;
      p.plan.emplace();
      p.counts = {.copies = 123456,
                  .deletions = 78901,
                  .refused = 2345,
                  .moves = 6789,
                  .up_to_date = 1234567,
                  .copy_bytes = 123'456'789'012,
                  .delete_bytes = 98'765'432'100};
      return std::optional(std::move(p));
    });
    dialog.setWindowID(kId);
    dialog.Initialise();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(Settled(dialog));
    // Room for it all on a 1024 x 768 screen, with a taskbar.
    QVERIFY(dialog.minimumSizeHint().width() <= 1024);
    QVERIFY(dialog.minimumSizeHint().height() <= 720);
    QVERIFY(dialog.width() <= 1024);
    QVERIFY(dialog.height() <= 720);
    auto* list = Child<QTreeView>(dialog, "lstPlan");
    // Every descendant widget is checked, at any depth.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
      if (list->isAncestorOf(w)) continue;  // the list's own parts scroll
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
          qobject_cast<QPushButton*>(w)) {
        // Boxes, radio buttons and push buttons must be at least as large as their size hints.
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(w->objectName()));
      }
      if (auto* label = qobject_cast<QLabel*>(w)) {
        // A wrapping label needs the height its text takes at its current width; any other label
        // needs its full size hint in both directions.
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(label->text()));
        if (!label->wordWrap())
          QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
      }
      // Inside the dialog and inside its parent.
      QVERIFY2(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()),
               qPrintable(w->objectName()));
    }
  }
};

BW_UI_TEST(SyncDialogTest);

#include "sync_dialog_test.moc"
