// The synchronisation dialog on the offscreen platform: what OK writes into the project table,
// what Cancel leaves alone, the browse button, and the preview line under the rule boxes.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "project/project_definition.h"
#include "ui/frm_syncronize.h"
#include "ui/ui_test_registry.h"

using bw::FrmSyncronize;
using bw::Projects;
using bw::SyncPreview;
using bw::SyncRules;

namespace {

// An id of its own, so the windows' tests never share its record.
constexpr int kId = 900;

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

bool SameSettings(const bw::ProjectDefinition& a, const bw::ProjectDefinition& b) {
  return a.ProjectFile == b.ProjectFile && a.Path == b.Path && a.TargetPath == b.TargetPath &&
         a.Rules.SyncNew == b.Rules.SyncNew && a.Rules.SyncModified == b.Rules.SyncModified &&
         a.Rules.SyncDelete == b.Rules.SyncDelete && a.Rules.SyncAllNew == b.Rules.SyncAllNew &&
         a.Rules.SyncOnlyNewer == b.Rules.SyncOnlyNewer &&
         a.Rules.SyncWarning == b.Rules.SyncWarning && a.Modified == b.Modified;
}

template <typename T>
T* Child(QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(name);
  if (!child) qFatal("no child %s", name);
  return child;
}

// Answers the modal dialog opened under `parent` by clicking `button` once it runs.
void ClickWhenShown(QWidget& parent, const char* button) {
  QTimer::singleShot(0, &parent, [&parent, button] {
    auto* dialog = parent.findChild<FrmSyncronize*>();
    if (!dialog) qFatal("no dialog");
    Child<QPushButton>(*dialog, button)->click();
  });
}

}  // namespace

class SyncDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { Projects()[kId] = Stored(); }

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
    dialog.Initialise();
    QVERIFY(Child<QCheckBox>(dialog, "chkModified")->isChecked());
    QCOMPARE(Child<QLineEdit>(dialog, "txtTarget")->text(), QString("/elsewhere"));
  }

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

    QVERIFY(dialog.DoContinue());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const bw::ProjectDefinition& p = Projects()[kId];
    QVERIFY(!p.Rules.SyncNew);
    QVERIFY(p.Rules.SyncModified);
    QVERIFY(p.Rules.SyncDelete);
    QVERIFY(p.Rules.SyncAllNew);
    QVERIFY(p.Rules.SyncOnlyNewer);
    QVERIFY(!p.Rules.SyncWarning);
    QCOMPARE(p.TargetPath, std::string(" relative/ target "));
    // Neither marked modified nor touched otherwise.
    QVERIFY(!p.Modified);
    QCOMPARE(p.Path, std::string("/data/photos"));
  }

  void okWithUnchangedValuesReturnsTrue() {
    QWidget parent;
    ClickWhenShown(parent, "cmdOK");
    QVERIFY(bw::ShowSyncDialog(kId, &parent, {}));
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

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
    dialog.setDoContinue(true);
    dialog.show();
    Child<QCheckBox>(dialog, "chkModified")->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.DoContinue());
    QVERIFY(!dialog.isVisible());

    dialog.setDoContinue(true);
    dialog.show();
    dialog.close();
    QVERIFY(!dialog.DoContinue());
    QVERIFY(SameSettings(Projects()[kId], Stored()));
  }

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
    FrmSyncronize dialog({}, [&](QWidget*, const std::string& start, const std::string& title) {
      asked.emplace_back(start, title);
      return answer;
    });
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* target = Child<QLineEdit>(dialog, "txtTarget");
    auto* browse = Child<QAction>(dialog, "actBrowse");
    target->setText("/typed/by hand");
    browse->trigger();
    QCOMPARE(target->text(), QString("/typed/by hand"));
    answer = "/picked";
    browse->trigger();
    QCOMPARE(target->text(), QString("/picked"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/typed/by hand", "Select folder"}, {"/typed/by hand", "Select folder"}};
    QCOMPARE(asked, expected);

    // A cancelled browse then OK: the typed text is what gets stored.
    answer.clear();
    target->setText("/typed/again");
    browse->trigger();
    Child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(Projects()[kId].TargetPath, std::string("/typed/again"));
  }

  void helpOpensItsTopicAndStaysOpen() {
    std::vector<int> topics;
    FrmSyncronize dialog({}, {}, [&](int context) { topics.push_back(context); });
    dialog.setWindowID(kId);
    dialog.Initialise();
    dialog.show();
    Child<QPushButton>(dialog, "cmdHelp")->click();
    QCOMPARE(topics, std::vector<int>{3000});
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.DoContinue());
  }

  void previewLineFollowsTheTickedBoxes() {
    std::vector<SyncRules> asked;
    // Three new files, two deleted ones, one of them outside the folders.
    auto preview = [&](const SyncRules& rules) -> std::optional<SyncPreview> {
      asked.push_back(rules);
      SyncPreview p;
      p.copies = rules.SyncNew ? 3 : 0;
      p.deletions = rules.SyncDelete ? 1 : 0;
      p.refused = rules.SyncDelete ? 1 : 0;
      return p;
    };
    FrmSyncronize dialog(preview);
    dialog.setWindowID(kId);
    dialog.Initialise();
    auto* line = Child<QLabel>(dialog, "lblPreview");
    QVERIFY(!asked.empty());
    QVERIFY(asked.back().SyncNew && asked.back().SyncDelete && asked.back().SyncWarning);
    QVERIFY(line->text().contains("copy 3 files and delete 1 file."));
    QVERIFY(line->text().contains("1 file would be left alone"));

    Child<QCheckBox>(dialog, "chkDelete")->setChecked(false);
    QVERIFY(!asked.back().SyncDelete);
    QVERIFY(line->text().contains("copy 3 files and delete 0 files."));
    QVERIFY(!line->text().contains("left alone"));

    Child<QCheckBox>(dialog, "chkNew")->setChecked(false);
    QVERIFY(!asked.back().SyncNew);
    QVERIFY(line->text().contains("neither copy nor delete"));

    Child<QCheckBox>(dialog, "chkOnlyNewer")->setChecked(true);
    QVERIFY(asked.back().SyncOnlyNewer);

    // Back to rules already asked about: the line follows without planning again.
    const size_t before = asked.size();
    Child<QCheckBox>(dialog, "chkOnlyNewer")->setChecked(false);
    QCOMPARE(asked.size(), before);
    QVERIFY(line->text().contains("neither copy nor delete"));

    // The boxes as left in the dialog are what OK stores.
    Child<QPushButton>(dialog, "cmdOK")->click();
    QVERIFY(!Projects()[kId].Rules.SyncNew);
    QVERIFY(!Projects()[kId].Rules.SyncDelete);
  }

  void previewLineWithoutACheckResult() {
    int calls = 0;
    FrmSyncronize unchecked([&](const SyncRules&) -> std::optional<SyncPreview> {
      ++calls;
      return std::nullopt;
    });
    unchecked.setWindowID(kId);
    unchecked.Initialise();
    Child<QCheckBox>(unchecked, "chkAllNew")->setChecked(true);
    QVERIFY(calls > 0);
    const QString text = Child<QLabel>(unchecked, "lblPreview")->text();
    QVERIFY(text.startsWith("No check result is available yet"));

    FrmSyncronize without;
    without.setWindowID(kId);
    without.Initialise();
    QCOMPARE(Child<QLabel>(without, "lblPreview")->text(), text);
  }

  void previewTexts() {
    using bw::SyncPreviewText;
    QCOMPARE(SyncPreviewText(SyncPreview{12, 3, 0}),
             QString("This synchronisation would copy 12 files and delete 3 files."));
    QCOMPARE(SyncPreviewText(SyncPreview{1, 0, 0}),
             QString("This synchronisation would copy 1 file and delete 0 files."));
    QCOMPARE(SyncPreviewText(SyncPreview{0, 0, 0}),
             QString("This synchronisation would neither copy nor delete any file."));
    QCOMPARE(SyncPreviewText(SyncPreview{0, 0, 2}),
             QString("This synchronisation would neither copy nor delete any file. 2 files would "
                     "be left alone (outside the folders, or deletion withheld)."));
  }

  // Every text fits its control, the longest preview line included.
  void nothingIsClipped() {
    FrmSyncronize dialog([](const SyncRules&) -> std::optional<SyncPreview> {
      return SyncPreview{123456, 78901, 2345};
    });
    dialog.setWindowID(kId);
    dialog.Initialise();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
      if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)) {
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(w->objectName()));
      }
      if (auto* label = qobject_cast<QLabel*>(w)) {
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
