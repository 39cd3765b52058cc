// The options dialog: edits the application settings, deletes the recent-files list and resets
// every setting to its default. Saves through the SettingsStore it is given.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/prompter.h"
#include "storage/app_settings.h"
#include "ui/folder_picker.h"

namespace bw {

class OrvFrame;

class FrmOption : public QDialog {
  Q_OBJECT

 public:
  // The help context of this dialog's Help button.
  static constexpr int kHelpContext = 1000;

  // `help` opens a help topic by context number; `recent_list_cleared` runs after the recent
  // list has been emptied and saved, so the main window can rebuild its menu. The store and the
  // prompter outlive the dialog.
  FrmOption(SettingsStore& settings, Prompter& prompter, FolderChooser chooser = {},
            std::function<void(int)> help = {}, std::function<void()> recent_list_cleared = {},
            QWidget* parent = nullptr);

  // true: the store's settings into the controls. false: the controls into a copy of the
  // store's settings, which is saved and read back.
  void InitialiseSettings(bool direction);

  // The whole number a value list's text stands for; nothing for text that is empty, not made
  // of digits only, or too large to be a sensible interval (seconds × 1000 must stay a 32-bit
  // value for the popup's timer).
  static std::optional<int32_t> ListValue(const QString& text);

 private:
  void BuildControls();
  // Texts, lists and values as the dialog shows them when it opens; the reset runs it again.
  void Opening();
  void ApplyEnableRules();
  void ResetClicked();
  void DeleteRecentClicked();

  SettingsStore& settings_;
  Prompter& prompter_;
  FolderChooser chooser_;
  std::function<void(int)> help_;
  std::function<void()> recent_list_cleared_;

  QTabWidget* tabs_ = nullptr;
  OrvFrame* fra_general_ = nullptr;
  OrvFrame* fra_logging_ = nullptr;
  OrvFrame* fra_check_ = nullptr;
  OrvFrame* fra_auto_ = nullptr;
  OrvFrame* fra_reset_ = nullptr;
  OrvFrame* fra_recent_ = nullptr;

  QCheckBox* chk_tray_ = nullptr;
  QCheckBox* chk_prowin_ = nullptr;
  QCheckBox* chk_exclude_ = nullptr;
  QCheckBox* chk_logging_ = nullptr;
  QCheckBox* chk_show_log_ = nullptr;
  QCheckBox* chk_local_log_ = nullptr;
  QLabel* lbl_log_path_ = nullptr;
  QLineEdit* txt_log_path_ = nullptr;
  QToolButton* cmd_browse_ = nullptr;

  QCheckBox* chk_check_double_ = nullptr;
  QCheckBox* chk_inc_null_ = nullptr;
  QCheckBox* chk_inc_root_ = nullptr;
  QLabel* lbl_every_minute_ = nullptr;
  QCheckBox* chk_auto_check_ = nullptr;
  QComboBox* cbo_interval_ = nullptr;
  QLabel* lbl_minutes_ = nullptr;
  QCheckBox* chk_popup_sum_ = nullptr;
  QLabel* lbl_display_time_ = nullptr;
  QComboBox* cbo_sum_timeout_ = nullptr;
  QLabel* lbl_sec_ = nullptr;
  QCheckBox* chk_run_sync_ = nullptr;

  QLabel* lbl_del_settings_ = nullptr;
  QPushButton* cmd_reset_ = nullptr;
  QLabel* lbl_del_mru_ = nullptr;
  QPushButton* cmd_delete_recent_ = nullptr;

  QWidget* button_bar_ = nullptr;
  QPushButton* cmd_ok_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
  QPushButton* cmd_help_ = nullptr;
};

// Shows the options dialog modally. True when the user confirmed with OK (the settings are then
// saved and reloaded into `settings`). A reset or a deleted recent list is saved at once, so it
// stays in force after Cancel too: callers refresh what depends on the settings either way.
bool ShowOptionsDialog(SettingsStore& settings, Prompter& prompter, FolderChooser chooser = {},
                       std::function<void(int)> help = {},
                       std::function<void()> recent_list_cleared = {}, QWidget* parent = nullptr);

}  // namespace bw
