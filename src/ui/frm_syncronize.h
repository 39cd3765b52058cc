// The dialog shown before a synchronisation started by hand: the project's folders, its target
// folder, six rules and the deletion mode to change, and the plan for the values as typed: its
// counts on top, then every planned action, each of which the user may leave out of the run.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/stop_token.h"
#include "sync/sync_plan.h"
#include "sync/sync_preview.h"
#include "ui/folder_picker.h"
#include "ui/sync_plan_model.h"

namespace bw {

// What a run into the typed target folder under the rules as ticked would do: the refusal, or the
// plan with its counts; nullopt while no check result is there to plan from. Called on a worker
// thread, so it must read nothing the window thread changes; `stop` is set once nobody waits for
// the answer any more.
using SyncPreviewFunction = std::function<std::optional<SyncPlanPreview>(
    const std::string& target, const SyncRules&, const StopToken& stop)>;
// What OK hands to the run: the source paths of the actions the user unticked.
using SyncLeftOut = std::set<std::string>;
// Opens the help topic of a context number.
using HelpFunction = std::function<void(int context)>;

// The counts line over the list: "Copy 1,234 files (56.7 MB), move 3, delete 12 files (1.2 MB);
// 40 up to date; 2 left alone."; without counts, that no check result is there yet.
QString SyncPreviewText(const std::optional<SyncPreview>& counts);

class FrmSyncronize : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int WindowID READ WindowID WRITE setWindowID)
  Q_PROPERTY(bool DoContinue READ DoContinue WRITE setDoContinue)

 public:
  static constexpr int kHelpContext = 3000;

  explicit FrmSyncronize(SyncPreviewFunction preview = {}, FolderChooser chooser = {},
                         HelpFunction help = {}, QWidget* parent = nullptr);
  ~FrmSyncronize() override;

  // The project in Projects() the dialog shows and writes.
  int WindowID() const { return window_id_; }
  void setWindowID(int window_id) { window_id_ = window_id; }
  // True only after OK.
  bool DoContinue() const { return do_continue_; }
  void setDoContinue(bool value) { do_continue_ = value; }

  // What every opening does: fills the fields and boxes afresh from the project of WindowID,
  // sizes the window to its content and centres it on the screen.
  void Initialise();
  // The rules as the boxes and the deletion mode are set now.
  SyncRules TickedRules() const;
  // The unticked actions of the plan shown.
  SyncLeftOut LeftOut() const { return model_->LeftOut(); }
  SyncPlanModel* Model() const { return model_; }
  // The preview waits for a pause in the typing of the target folder; this plans at once.
  void FlushPreview();
  // A plan for the values as they are now is being made on a worker.
  bool Planning() const { return planning_ != nullptr; }

 public slots:
  // OK, Cancel and Help.
  void accept() override;
  void reject() override;
  void ShowHelp();
  void Browse();
  void TickAll() { model_->SetAllTicked(true); }
  void UntickAll() { model_->SetAllTicked(false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using PreviewKey = std::pair<std::string, unsigned>;
  struct PlanJob;

  void UpdatePreview();
  // Back on the window thread with what `job` planned (null: no check result to plan from).
  void Planned(const std::shared_ptr<PlanJob>& job, std::shared_ptr<const SyncPlanPreview> preview);
  void Show(std::shared_ptr<const SyncPlanPreview> preview);
  void Remember(const PreviewKey& key, std::shared_ptr<const SyncPlanPreview> preview);
  // Nobody waits for the plan being made any more.
  void StopPlanning();
  void ShowCounts();
  // Space in the list ticks or unticks every selected row, whichever column is current.
  void ToggleSelectedRows();
  bool HasProject() const { return window_id_ >= 0; }

  SyncPreviewFunction preview_;
  FolderChooser chooser_;
  HelpFunction help_;
  int window_id_ = 0;
  bool do_continue_ = false;
  // Planning a large list takes a while, and a box is often ticked back and forth. Keyed by the
  // typed target folder and the rules; a null plan: no check result to plan from.
  std::map<PreviewKey, std::shared_ptr<const SyncPlanPreview>> previews_;
  // The plan being made for the values shown; null when the one shown is theirs.
  std::shared_ptr<PlanJob> planning_;
  // Dies with the dialog: a worker's answer delivered later finds it gone and is dropped.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  QTimer typing_;

  QLineEdit* project_ = nullptr;
  QLineEdit* source_ = nullptr;
  QLineEdit* target_ = nullptr;
  QAction* browse_ = nullptr;
  QCheckBox* new_ = nullptr;
  QCheckBox* modified_ = nullptr;
  QCheckBox* delete_ = nullptr;
  QCheckBox* all_new_ = nullptr;
  QCheckBox* only_newer_ = nullptr;
  QCheckBox* warning_ = nullptr;
  QRadioButton* trash_ = nullptr;
  QRadioButton* versions_ = nullptr;
  QRadioButton* permanent_ = nullptr;
  QLabel* preview_line_ = nullptr;
  SyncPlanModel* model_ = nullptr;
  QTreeView* list_ = nullptr;
  QPushButton* tick_all_ = nullptr;
  QPushButton* untick_all_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_button_ = nullptr;
};

// Shows the dialog for the project `window_id` modally over `parent`. After OK: the rules and the
// target folder are in Projects()[window_id], and the caller starts the synchronisation, leaving
// out what is returned. Nullopt after Cancel.
std::optional<SyncLeftOut> ShowSyncDialog(int window_id, QWidget* parent,
                                          SyncPreviewFunction preview, FolderChooser chooser = {},
                                          HelpFunction help = {});

}  // namespace bw
