// The project dialog on the offscreen platform: what OK, Cancel, Escape, Help and the browse
// buttons do to the project's values, the file-type check and the layout at the default size.
// Messages go to a scripted prompter and folders come from a fake chooser, so nothing waits on a
// real box.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "project/project_definition.h"
#include "support/recording_prompter.h"
#include "text/lang_text.h"
#include "ui/frm_project.h"
#include "ui/orv_frame.h"
#include "ui/ui_test_registry.h"

using bw::FrmProject;
using bw::ProjectDefinition;
using bw::Projects;
using bw::test::RecordingPrompter;

namespace {

// A window id no other window test hands out.
constexpr int kIndex = 41;

// Fills most fields with values that differ from one another; QuickCheck, Exclude and Watch keep
// whatever the default constructor gives. Tests that cancel or fail a check compare the stored
// slot against this record, so a field written without a successful OK shows up as a mismatch.
ProjectDefinition Sample() {
  ProjectDefinition r;
  r.Path = "/home/ann/Photos";
  r.IncludeSubfolders = true;
  r.FileTypes = "JPG;PNG";
  r.AllFiles = false;
  r.TargetPath = "/mnt/backup/photos";
  r.LastRefresh = "2024-05-01 10:00:00";
  r.ProjectFile = "/home/ann/photos.ssp";
  r.Modified = false;
  r.AbsolutePath = true;
  r.Checked = true;
  r.Rules.SyncNew = true;
  r.Rules.SyncModified = false;
  r.Rules.SyncDelete = true;
  r.Rules.SyncAllNew = false;
  r.Rules.SyncOnlyNewer = true;
  r.Rules.SyncWarning = false;
  r.RunNow = false;
  return r;
}

// Every field in one line, so a failed comparison shows which one differs.
QString Describe(const ProjectDefinition& r) {
  // Booleans print as 1 or 0, so the joined line stays short and two descriptions compare as plain
  // strings.
  auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  auto text = [](const std::string& s) { return QString::fromStdString(s); };
  return QStringList{"Path=" + text(r.Path),
                     "IncludeSubfolders=" + flag(r.IncludeSubfolders),
                     "FileTypes=" + text(r.FileTypes),
                     "AllFiles=" + flag(r.AllFiles),
                     "Exclude=" + text([&] {
                       // Each exclude pattern is wrapped in brackets, so {"a","b"} gives "[a][b]"
                       // and {"ab"} gives "[ab]": a list split differently still fails the
                       // comparison, and an empty list gives "".
                       std::string joined;
                       for (const std::string& p : r.Exclude) joined += "[" + p + "]";
                       return joined;
                     }()),
                     "QuickCheck=" + flag(r.QuickCheck),
                     "TargetPath=" + text(r.TargetPath),
                     "LastRefresh=" + text(r.LastRefresh),
                     "ProjectFile=" + text(r.ProjectFile),
                     "Modified=" + flag(r.Modified),
                     "AbsolutePath=" + flag(r.AbsolutePath),
                     "Checked=" + flag(r.Checked),
                     "SyncNew=" + flag(r.Rules.SyncNew),
                     "SyncModified=" + flag(r.Rules.SyncModified),
                     "SyncDelete=" + flag(r.Rules.SyncDelete),
                     "SyncAllNew=" + flag(r.Rules.SyncAllNew),
                     "SyncOnlyNewer=" + flag(r.Rules.SyncOnlyNewer),
                     "SyncWarning=" + flag(r.Rules.SyncWarning),
                     "RunNow=" + flag(r.RunNow),
                     "Watch=" + flag(r.Watch)}
      .join(" | ");
}

// One call to the fake folder chooser, kept so the browse test can check that the dialog passed
// itself as owner, the field's current text as start and the expected title.
struct ChooserCall {
  QWidget* owner;
  std::string start;
  std::string title;
};

}  // namespace

// init clears every recorder before each test function runs, and cleanup destroys the dialog and
// blanks the slot at kIndex, so no test sees state left by another.
class ProjectDialogTest : public QObject {
  Q_OBJECT

 private:
  // Collects messages instead of showing boxes; init replaces it with a fresh one, so each test
  // counts its own messages from zero.
  RecordingPrompter prompter_;
  std::vector<ChooserCall> chooser_calls_;
  // Each chooser call takes the front answer; when the queue is empty it answers "", which the
  // browse rows use as a cancelled chooser.
  std::deque<std::string> chooser_answers_;
  std::vector<int> help_calls_;
  // Owned here; assigning a new dialog in Open destroys any earlier one, and cleanup resets it
  // before the slot is cleared.
  std::unique_ptr<FrmProject> dialog_;

  // A dialog opened on `record`, as the program opens it.
  FrmProject& Open(const ProjectDefinition& record) {
    // The record goes into the shared project table before the dialog is built, because the dialog
    // is pointed at the slot by index and loads its fields from there.
    Projects()[kIndex] = record;
    dialog_ = std::make_unique<FrmProject>(
        prompter_,
        [this](QWidget* owner, const std::string& start, const std::string& title) {
          chooser_calls_.push_back({owner, start, title});
          // An empty queue answers "" and leaves the queue as it is, so an unprepared browse acts
          // like a cancel.
          std::string answer = chooser_answers_.empty() ? "" : chooser_answers_.front();
          if (!chooser_answers_.empty()) chooser_answers_.pop_front();
          return answer;
        },
        [this](int context) { help_calls_.push_back(context); });
    dialog_->setProjectIndex(kIndex);
    dialog_->LoadProject();
    // Shown so that the tests can check isVisible to tell whether OK, Cancel or a failed check
    // closed the dialog.
    dialog_->show();
    return *dialog_;
  }

  // Aborts with the widget's name when no child has it, so a renamed widget fails clearly instead
  // of dereferencing null.
  template <typename T>
  T* Find(const char* name) {
    T* widget = dialog_->findChild<T*>(name);
    if (!widget) qFatal("no widget %s", name);
    return widget;
  }
  QLineEdit* Field(const char* name) { return Find<QLineEdit>(name); }
  QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
  void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
  // Describes what is stored in the table, not what the fields show, so it only changes when the
  // dialog writes the project.
  QString Stored() { return Describe(Projects()[kIndex]); }

 private slots:
  // QTest calls this before each test function and before each data row, so recorded calls never
  // carry over between rows.
  void init() {
    prompter_ = RecordingPrompter();
    chooser_calls_.clear();
    chooser_answers_.clear();
    help_calls_.clear();
  }

  // Blanks the slot so the next test's Open writes over a default record, not over values left by
  // this one.
  void cleanup() {
    dialog_.reset();
    Projects()[kIndex] = ProjectDefinition();
  }

  void openingFillsEveryField() {
    ProjectDefinition record = Sample();
    // RunNow is turned on and the path holds a non-ASCII letter, a blank and an ampersand, so the
    // folder field must show the bytes unchanged and the run-now box must follow the record.
    record.RunNow = true;
    record.Path = "/srv/Fotos Ü & Co";
    Open(record);
    QCOMPARE(Field("txtFolder")->text(), QString::fromUtf8("/srv/Fotos Ü & Co"));
    QVERIFY(Box("chkSubfolders")->isChecked());
    QVERIFY(!Box("chkAllFiles")->isChecked());
    QCOMPARE(Field("txtFileTypes")->text(), QStringLiteral("JPG;PNG"));
    QCOMPARE(Field("txtTarget")->text(), QStringLiteral("/mnt/backup/photos"));
    QVERIFY(Box("chkRunNow")->isChecked());
    QVERIFY(!Box("chkQuick")->isChecked());
    QCOMPARE(dialog_->windowTitle(), QString::fromStdString(bw::LangText("TXT_PROJECTOINFO")));
    // Opening alone must not set the OK flag.
    QVERIFY(!dialog_->OkFlag());
  }

  void okWritesEachValue_data() {
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("all_files");
    QTest::addColumn<bool>("run_now");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<bool>("watch");
    // Each box is tried alone, together and not at all, so a box written from the wrong control
    // fails at least one row.
    QTest::newRow("subfolders only") << true << false << false << false << false;
    QTest::newRow("all files only") << false << true << false << false << false;
    QTest::newRow("run now only") << false << false << true << false << false;
    QTest::newRow("quick only") << false << false << false << true << false;
    QTest::newRow("watch only") << false << false << false << false << true;
    QTest::newRow("every box") << true << true << true << true << true;
    QTest::newRow("no box") << false << false << false << false << false;
  }

  void okWritesEachValue() {
    QFETCH(bool, subfolders);
    QFETCH(bool, all_files);
    QFETCH(bool, run_now);
    QFETCH(bool, quick);
    QFETCH(bool, watch);
    // Every box starts the other way round, so each one has to be written to pass.
    ProjectDefinition record = Sample();
    // Example row "quick only": QuickCheck starts true, the box is unticked by
    // setChecked(false)... rather, the record starts with the opposite of each wanted value, so a
    // box that is not written leaves the wrong value in the slot.
    record.IncludeSubfolders = !subfolders;
    record.AllFiles = !all_files;
    record.RunNow = !run_now;
    record.QuickCheck = !quick;
    record.Watch = !watch;
    Open(record);

    // Leading and trailing blanks are expected back unchanged: the folder is stored as typed, with
    // no trimming.
    Field("txtFolder")->setText(QString::fromUtf8(" /srv/Fotos Ü "));
    Box("chkSubfolders")->setChecked(subfolders);
    Box("chkAllFiles")->setChecked(all_files);
    // Odd but valid: kept exactly as typed, letter case included.
    Field("txtFileTypes")->setText(QStringLiteral("gif;Jpg;é"));
    Field("txtTarget")->setText(QStringLiteral("/mnt/other target/"));
    Box("chkRunNow")->setChecked(run_now);
    Box("chkQuick")->setChecked(quick);
    Box("chkWatch")->setChecked(watch);
    Click("cmdOK");

    // Starting from the opened record means fields the dialog has no control for (rules, project
    // file, refresh time) must come back exactly as they were.
    ProjectDefinition expected = record;
    expected.Path = " /srv/Fotos Ü ";
    expected.IncludeSubfolders = subfolders;
    expected.AllFiles = all_files;
    expected.FileTypes = "gif;Jpg;é";
    expected.TargetPath = "/mnt/other target/";
    expected.RunNow = run_now;
    expected.QuickCheck = quick;
    expected.Watch = watch;
    QCOMPARE(Stored(), Describe(expected));
    // A successful OK sets the flag, hides the dialog and shows no message; all three are checked
    // together.
    QVERIFY(dialog_->OkFlag());
    QVERIFY(!dialog_->isVisible());
    QVERIFY(prompter_.shown.empty());
  }

  void partlyCheckedBoxCountsAsTicked() {
    Open(Sample());
    for (const char* name : {"chkSubfolders", "chkAllFiles", "chkRunNow"}) {
      Box(name)->setTristate(true);
      // A partly checked box is expected to store true, the same as a ticked one, for all three
      // boxes tried.
      Box(name)->setCheckState(Qt::PartiallyChecked);
    }
    Click("cmdOK");
    const ProjectDefinition& stored = Projects()[kIndex];
    QVERIFY(stored.IncludeSubfolders);
    QVERIFY(stored.AllFiles);
    QVERIFY(stored.RunNow);
  }

  void cancelAfterEditsKeepsEveryValue_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
  }

  // Every editable field is changed first, so keeping the stored record proves that neither Cancel
  // nor Escape writes any of them.
  void cancelAfterEditsKeepsEveryValue() {
    QFETCH(bool, escape);
    const ProjectDefinition record = Sample();
    Open(record);
    Field("txtFolder")->setText(QStringLiteral("/elsewhere"));
    Box("chkSubfolders")->setChecked(false);
    Box("chkAllFiles")->setChecked(true);
    Field("txtFileTypes")->setText(QStringLiteral("TXT"));
    Field("txtTarget")->setText(QStringLiteral("/mnt/new"));
    Box("chkRunNow")->setChecked(true);
    Box("chkQuick")->setChecked(true);
    if (escape) {
      // The key is sent to a line edit that has focus, so it must reach the dialog from a child,
      // as it would when a user presses it while typing.
      Field("txtTarget")->setFocus();
      QTest::keyClick(Field("txtTarget"), Qt::Key_Escape);
    } else {
      Click("cmdCancel");
    }
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!dialog_->OkFlag());
    QCOMPARE(Stored(), Describe(record));
  }

  void okFlagIsClearedOnEveryOpening() {
    Open(Sample());
    Click("cmdOK");
    QVERIFY(dialog_->OkFlag());
    // Loading again clears the flag left by the previous OK, and closing without OK leaves it
    // cleared.
    dialog_->LoadProject();
    QVERIFY(!dialog_->OkFlag());
    dialog_->show();
    dialog_->close();
    QVERIFY(!dialog_->OkFlag());
  }

  // Folders whose names are not UTF-8 (an old Latin-1 disk, say) survive the dialog untouched,
  // typed into nothing or chosen with the folder picker.
  void foldersWithNamesThatAreNotUtf8ComeBackByteForByte() {
    // Both paths hold bytes that are not valid UTF-8; the chooser's start argument must equal the
    // stored bytes, so the field must not have re-encoded them on the way in.
    ProjectDefinition record = Sample();
    record.Path = "/srv/caf\xe9";
    record.TargetPath = "/mnt/\xff\xfe copy";
    Open(record);
    // The chooser's answer is queued before the click, because the chooser lambda reads the queue
    // during the click.
    chooser_answers_.push_back("/srv/r\xe9sum\xe9s");
    Click("cmdBrowseFolder");
    QCOMPARE(chooser_calls_.size(), size_t{1});
    QCOMPARE(chooser_calls_[0].start, std::string("/srv/caf\xe9"));
    Click("cmdOK");
    QCOMPARE(Projects()[kIndex].Path, std::string("/srv/r\xe9sum\xe9s"));
    // The target was never edited, so it must survive being loaded into a line edit and read back
    // out byte for byte.
    QCOMPARE(Projects()[kIndex].TargetPath, std::string("/mnt/\xff\xfe copy"));
  }

  void invalidFileTypesKeepTheDialogOpen_data() {
    QTest::addColumn<QString>("types");
    // Rows cover an empty list, separators at either end or doubled, a lone separator, a wildcard,
    // a dot and a blank inside the list.
    QTest::newRow("empty") << QString();
    QTest::newRow("doubled separator") << QStringLiteral("GIF;;JPG");
    QTest::newRow("trailing separator") << QStringLiteral("GIF;");
    QTest::newRow("leading separator") << QStringLiteral(";GIF");
    QTest::newRow("separator only") << QStringLiteral(";");
    QTest::newRow("wildcard") << QStringLiteral("GIF;*.JPG");
    QTest::newRow("dot") << QStringLiteral(".log");
    QTest::newRow("blank") << QStringLiteral("GIF; JPG");
  }

  void invalidFileTypesKeepTheDialogOpen() {
    QFETCH(QString, types);
    const ProjectDefinition record = Sample();
    Open(record);
    Field("txtFolder")->setText(QStringLiteral("/elsewhere"));
    Field("txtFileTypes")->setText(types);
    // The folder was edited too; the stored record staying as opened shows that a failed check
    // writes none of the fields, not only the file types.
    Click("cmdOK");

    QCOMPARE(prompter_.shown.size(), size_t{1});
    QCOMPARE(prompter_.shown[0].prompt, bw::LangText("TXT_FILTER_NOT_VALID"));
    QCOMPARE(prompter_.shown[0].title, bw::AppTitle());
    QVERIFY(prompter_.shown[0].icon == bw::MessageIcon::Critical);
    QVERIFY(prompter_.shown[0].buttons == bw::MessageButtons::Ok);
    QVERIFY(dialog_->isVisible());
    QVERIFY(!dialog_->OkFlag());
    QCOMPARE(Stored(), Describe(record));

    // With every file searched the list is not used, so it is stored just as it stands.
    Box("chkAllFiles")->setChecked(true);
    // The second OK adds no message (the count stays at one), and the invalid list is stored
    // verbatim together with the edited folder.
    Click("cmdOK");
    QCOMPARE(prompter_.shown.size(), size_t{1});
    QVERIFY(dialog_->OkFlag());
    QCOMPARE(QString::fromStdString(Projects()[kIndex].FileTypes), types);
    QVERIFY(Projects()[kIndex].AllFiles);
    QCOMPARE(Projects()[kIndex].Path, std::string("/elsewhere"));
  }

  void validFileTypesPass_data() {
    QTest::addColumn<QString>("types");
    QTest::newRow("two types") << QStringLiteral("GIF;JPG");
    QTest::newRow("one type") << QStringLiteral("gif");
    // Lower case, mixed case, a non-ASCII letter and a digit in front all pass the check and are
    // stored as typed.
    QTest::newRow("any letters, any case") << QStringLiteral("gif;Jpg;é;7z");
  }

  void validFileTypesPass() {
    QFETCH(QString, types);
    Open(Sample());
    Field("txtFileTypes")->setText(types);
    Click("cmdOK");
    QVERIFY(prompter_.shown.empty());
    QVERIFY(dialog_->OkFlag());
    QCOMPARE(QString::fromStdString(Projects()[kIndex].FileTypes), types);
  }

  // One pattern a line, exactly as typed (a ";" or a blank inside included); blank lines only
  // space the list out.
  void excludePatternsGoThroughTheBoxUnchanged() {
    ProjectDefinition record = Sample();
    // A pattern with a ";" and a blank checks that neither splits a pattern in the box.
    record.Exclude = {"*.tmp", "a;b c", "/build/"};
    Open(record);
    auto* box = Find<QPlainTextEdit>("txtExclude");
    // Patterns are joined with newlines and no newline follows the last one.
    QCOMPARE(box->toPlainText(), QStringLiteral("*.tmp\na;b c\n/build/"));
    // The empty line and the line of blanks are dropped; the non-ASCII letter typed into the box
    // is expected back as its UTF-8 bytes.
    box->setPlainText(QStringLiteral("node_modules/\n\n  \n**/.cache/\n/b\u00e9/"));
    Click("cmdOK");
    QVERIFY(prompter_.shown.empty());
    QVERIFY(dialog_->OkFlag());
    QCOMPARE(Projects()[kIndex].Exclude,
             (std::vector<std::string>{"node_modules/", "**/.cache/", "/b\xc3\xa9/"}));
  }

  void invalidExcludePatternKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("bare slash") << QStringLiteral("/");
    QTest::newRow("three stars") << QStringLiteral("***");
    QTest::newRow("class") << QStringLiteral("[ab].c");
    QTest::newRow("empty level") << QStringLiteral("a//b");
  }

  void invalidExcludePatternKeepsTheDialogOpen() {
    QFETCH(QString, pattern);
    const ProjectDefinition record = Sample();
    Open(record);
    Field("txtFolder")->setText(QStringLiteral("/elsewhere"));
    // A valid first line comes before the bad one, so the check must look at every line, not only
    // the first.
    Find<QPlainTextEdit>("txtExclude")->setPlainText("*.tmp\n" + pattern);
    Click("cmdOK");
    QCOMPARE(prompter_.shown.size(), size_t{1});
    const std::string& prompt = prompter_.shown[0].prompt;
    // The message must quote the offending pattern in double quotes, which tells the user which
    // line to change.
    QVERIFY2(prompt.find("\"" + pattern.toStdString() + "\"") != std::string::npos, prompt.c_str());
    QVERIFY(prompter_.shown[0].icon == bw::MessageIcon::Critical);
    QVERIFY(dialog_->isVisible());
    QVERIFY(!dialog_->OkFlag());
    QCOMPARE(Stored(), Describe(record));
  }

  void fileTypeControlsFollowAllFiles() {
    ProjectDefinition record = Sample();
    record.AllFiles = true;
    Open(record);
    QWidget* controls[] = {Field("txtFileTypes"), Find<QLabel>("lblFileTypes"),
                           Find<QLabel>("lblFileTypesNote")};
    // True only when all three controls share the expected enabled state, so one control left
    // behind fails the check.
    auto enabled = [&](bool expected) {
      for (QWidget* w : controls) {
        if (w->isEnabled() != expected) return false;
      }
      return true;
    };
    QVERIFY(enabled(false));
    Click("chkAllFiles");
    QVERIFY(enabled(true));
    Click("chkAllFiles");
    QVERIFY(enabled(false));
    // Each opening sets them from the project again.
    Projects()[kIndex].AllFiles = false;
    dialog_->LoadProject();
    QVERIFY(enabled(true));
  }

  void browse_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    // Two sides with three rows each; an empty answer stands for a cancelled chooser and must
    // leave the field's text as it was, empty or not.
    for (const char* side : {"folder", "target"}) {
      const bool folder = QByteArray(side) == "folder";
      const QString button = folder ? "cmdBrowseFolder" : "cmdBrowseTarget";
      const QString field = folder ? "txtFolder" : "txtTarget";
      const QString other = folder ? "txtTarget" : "txtFolder";
      QTest::addRow("%s: cancel keeps the text", side)
          << button << field << other << "/typed/by hand"
          << ""
          << "/typed/by hand";
      QTest::addRow("%s: cancel keeps an empty field", side) << button << field << other << ""
                                                             << ""
                                                             << "";
      QTest::addRow("%s: a chosen folder replaces the text", side)
          << button << field << other << "/typed/by hand"
          << "/media/disk/Pictures"
          << "/media/disk/Pictures";
    }
  }

  void browse() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, other);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    const ProjectDefinition record = Sample();
    Open(record);
    Field(qPrintable(field))->setText(text);
    // The other field's text is taken before the click, so a browse that writes the wrong field
    // fails even when both hold the same value.
    const QString other_text = Field(qPrintable(other))->text();
    chooser_answers_.push_back(answer.toStdString());
    Click(qPrintable(button));

    QCOMPARE(chooser_calls_.size(), size_t{1});
    QCOMPARE(chooser_calls_[0].owner, static_cast<QWidget*>(dialog_.get()));
    // The chooser starts at what the field holds now, not at the stored project value.
    QCOMPARE(QString::fromStdString(chooser_calls_[0].start), text);
    QCOMPARE(chooser_calls_[0].title, bw::LangText("TXT_SelectFiles"));
    QCOMPARE(Field(qPrintable(field))->text(), expected);
    QCOMPARE(Field(qPrintable(other))->text(), other_text);
    // Browsing only edits the field; the project changes with OK.
    QCOMPARE(Stored(), Describe(record));
    QVERIFY(dialog_->isVisible());
  }

  void helpOpensItsTopicAndStaysOpen() {
    const ProjectDefinition record = Sample();
    Open(record);
    Field("txtFolder")->setText(QStringLiteral("/elsewhere"));
    Click("cmdHelp");
    // The help callback is called once, with context 2000, and the edited folder and the stored
    // record are both untouched.
    QCOMPARE(help_calls_, std::vector<int>{2000});
    QVERIFY(dialog_->isVisible());
    QCOMPARE(Field("txtFolder")->text(), QStringLiteral("/elsewhere"));
    QCOMPARE(Stored(), Describe(record));

    // Without a help viewer the button does nothing.
    FrmProject bare(prompter_);
    bare.setProjectIndex(kIndex);
    bare.LoadProject();
    bare.findChild<QPushButton*>("cmdHelp")->click();
  }

  void showProjectDialogReturnsTheOkFlag_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("result");
    QTest::newRow("OK") << "cmdOK" << true;
    QTest::newRow("Cancel") << "cmdCancel" << false;
  }

  void showProjectDialogReturnsTheOkFlag() {
    QFETCH(QString, button);
    QFETCH(bool, result);
    const ProjectDefinition record = Sample();
    Projects()[kIndex] = record;
    // Acts once the modal dialog is up: edits the folder and presses the button.
    QTimer driver;
    QString seen_folder;
    connect(&driver, &QTimer::timeout, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // The timer can fire before the modal dialog is up; it keeps polling until one is active.
      if (!modal) return;
      // Stopped before clicking, so the timer cannot act a second time on the same dialog or on a
      // later one.
      driver.stop();
      auto* folder = modal->findChild<QLineEdit*>("txtFolder");
      seen_folder = folder->text();
      folder->setText(QStringLiteral("/elsewhere"));
      modal->findChild<QPushButton*>(qPrintable(button))->click();
    });
    driver.start(10);
    const bool ok = bw::ShowProjectDialog(kIndex, nullptr, prompter_);
    QCOMPARE(ok, result);
    // The folder seen on opening shows the dialog was loaded from the slot that was written just
    // before.
    QCOMPARE(seen_folder, QStringLiteral("/home/ann/Photos"));
    ProjectDefinition expected = record;
    // Only OK stores the edited folder; after Cancel the record must be exactly as written.
    if (result) expected.Path = "/elsewhere";
    QCOMPARE(Stored(), Describe(expected));
  }

  // At its default size the dialog shows every text whole, the sections in their order and the
  // fields lined up from one section to the next.
  void defaultSizeShowsEverything() {
    ProjectDefinition record = Sample();
    // A long path makes the folder field hold more text than it is likely to fit at the default
    // size.
    record.Path = "/home/ann/Pictures/Holidays/2023 Summer in the mountains";
    Open(record);
    // Pending events are processed so that the layout has run before any geometry is read.
    QApplication::processEvents();

    const char* frames[] = {"fraSettings", "fraFileTypes", "fraSynchronization"};
    const char* captions[] = {"TXT_PROJECTSETTINGS2", "TXT_FILTYPES", "TXT_SYNCHO"};
    int last_bottom = -1;
    // last_bottom starts at -1, so the first frame passes at any y and each later frame must start
    // below the bottom of the one before it.
    for (int i = 0; i < 3; ++i) {
      auto* frame = Find<bw::OrvFrame>(frames[i]);
      QCOMPARE(frame->Caption(), QString::fromStdString(bw::LangText(captions[i])));
      QVERIFY2(frame->y() > last_bottom, frames[i]);
      last_bottom = frame->geometry().bottom();
      const QList<QWidget*> children = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (QWidget* child : children) {
        // Every direct child must sit inside the frame's client area and no two siblings may
        // overlap.
        QVERIFY2(frame->ClientRect().contains(child->geometry()), qPrintable(child->objectName()));
        for (QWidget* other : children) {
          if (other == child) continue;
          QVERIFY2(!child->geometry().intersects(other->geometry()),
                   qPrintable(child->objectName() + " overlaps " + other->objectName()));
        }
      }
    }
    QVERIFY(Box("chkRunNow")->y() > last_bottom);
    // OK is mapped into dialog coordinates because it may sit in a different parent than the
    // run-now box.
    QVERIFY(Find<QPushButton>("cmdOK")->mapTo(dialog_.get(), QPoint()).y() >
            Box("chkRunNow")->geometry().bottom());

    // Every visible widget must lie inside the dialog; word-wrapped labels must be tall enough for
    // their width, and other labels and buttons at least their size hint, so no text is cut.
    for (QWidget* w : dialog_->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      const QString name = w->objectName();
      const QRect in_dialog(w->mapTo(dialog_.get(), QPoint()), w->size());
      QVERIFY2(dialog_->rect().contains(in_dialog), qPrintable(name));
      auto* label = qobject_cast<QLabel*>(w);
      if (label && label->wordWrap()) {
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(name));
      } else if (label || qobject_cast<QAbstractButton*>(w)) {
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(name));
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(name));
      }
    }

    // The three text fields must start at the same x in dialog coordinates, even though they sit
    // in different frames.
    const int left = Field("txtFolder")->mapTo(dialog_.get(), QPoint()).x();
    QCOMPARE(Field("txtFileTypes")->mapTo(dialog_.get(), QPoint()).x(), left);
    QCOMPARE(Field("txtTarget")->mapTo(dialog_.get(), QPoint()).x(), left);
    QVERIFY(Find<QPushButton>("cmdOK")->font().bold());
    QVERIFY(Find<QPushButton>("cmdOK")->isDefault());
    QCOMPARE(Find<QPushButton>("cmdHelp")->text(), QStringLiteral("Help"));
  }
};

BW_UI_TEST(ProjectDialogTest);

#include "project_dialog_test.moc"
