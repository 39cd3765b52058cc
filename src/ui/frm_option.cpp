/*
 * Builds the three-page options dialog, loads the store's settings into its controls and, on OK,
 * writes them back. The constructor runs BuildControls once for widgets, layout and signal wiring,
 * then Opening for texts, list items, colours and values; a reset reruns only Opening. Values move
 * through InitialiseSettings in both directions, with ListValue guarding the two editable number
 * lists. A reset or a recent-list deletion saves through the store at once, while every other edit
 * reaches it only through OK.
 */
#include "ui/frm_option.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "text/lang_text.h"
#include "ui/frm_main_form.h"
#include "ui/orv_frame.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// Looks a key up in the language texts and converts it for Qt widgets.
QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// The choices offered in the interval list (minutes) and the display-time list (seconds); FillList
// takes exactly ten values, so each array must keep ten entries.
constexpr int kIntervals[] = {1, 2, 3, 4, 5, 10, 15, 30, 45, 60};
constexpr int kDisplayTimes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Five digits keep SUMTIMEOUT × 1000 (the popup's milliseconds) and TIMEINTERVAL × 60 well
// inside 32 bits.
constexpr int kMaxListDigits = 5;
// The largest five-digit entry, 99999, must also fit the interval limit; 99999 × 1000 is
// 99,999,000 and 99999 × 60 is 5,999,940, both far below 2,147,483,647.
static_assert(99999 <= kMaxTimeInterval, "a typed interval must be one the timer can count");

QCheckBox* NewCheckBox(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  return box;
}

QLabel* NewLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

// Makes a number list that offers its presets but also takes free digit entry, at least four
// characters wide.
QComboBox* NewValueList(const char* name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  // The user may type a value that is not offered; only digits get in, and a typed value is
  // never added to the list itself.
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  // The pattern admits up to kMaxListDigits digits, including none, so the text may be empty while
  // typing; ListValue rejects empty and zero later.
  list->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxListDigits)), list));
  list->setMinimumContentsLength(4);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return list;
}

// A button that Enter must never press by accident (a reset, a browse).
QPushButton* NewButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  // In a QDialog push buttons are auto-default, so focusing one would let Enter press it;
  // switching that off leaves Enter to OK.
  button->setAutoDefault(false);
  button->setMinimumSize(80, 25);
  return button;
}

OrvFrame* NewFrame(const char* name, QWidget* parent, QLayout* inner) {
  auto* frame = new OrvFrame(parent);
  frame->setObjectName(name);
  // The inner layout starts inside the frame's client area, below its caption, with a fixed
  // 10-pixel right and bottom margin.
  inner->setContentsMargins(frame->ClientLeft(), frame->ClientTop(), 10, 10);
  frame->setLayout(inner);
  return frame;
}

void FillList(QComboBox& list, const int (&values)[10]) {
  // Clearing first keeps a rerun of Opening after a reset from appending a second set of items.
  list.clear();
  for (int value : values) list.addItem(QString::number(value));
}

// Selects the matching preset if there is one; otherwise the number is shown as edited text and
// not added as an item. Example: an interval of 7 finds no "7" and appears as typed text, while 15
// selects its item.
void ShowValue(QComboBox& list, int32_t value) {
  const QString text = QString::number(value);
  const int index = list.findText(text);
  if (index >= 0) {
    list.setCurrentIndex(index);
  } else {
    list.setCurrentText(text);
  }
}

}  // namespace

std::optional<int32_t> FrmOption::ListValue(const QString& text) {
  // Only one to five digits pass, so signs, spaces and longer text give nothing; "030" gives 30,
  // while "0", "" and "123456" give nothing.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(kMaxListDigits));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int32_t value = text.toInt();
  // Zero would check without pause, or close the popup as it opens.
  if (value < 1) return std::nullopt;
  return value;
}

FrmOption::FrmOption(SettingsStore& settings, Prompter& prompter, FolderChooser chooser,
                     std::function<void(int)> help, std::function<void()> recent_list_cleared,
                     QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      prompter_(prompter),
      chooser_(std::move(chooser)),
      help_(std::move(help)),
      recent_list_cleared_(std::move(recent_list_cleared)) {
  setObjectName("FrmOption");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The widgets must exist before Opening fills them with texts and values.
  BuildControls();
  Opening();
}

void FrmOption::BuildControls() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("orvTabStrip1");
  QWidget* panels[3];
  // Three pages: general and logging, checking and automatic check, reset and recent list; each
  // gets a padded vertical layout that receives its frames below.
  for (int i = 0; i < 3; ++i) {
    panels[i] = new QWidget;
    panels[i]->setObjectName(QStringLiteral("ContentBox%1").arg(i));
    auto* layout = new QVBoxLayout(panels[i]);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(8);
    tabs_->addTab(panels[i], QString());
  }

  // General.
  auto* general = new QVBoxLayout;
  fra_general_ = NewFrame("fraGeneral", panels[0], general);
  chk_tray_ = NewCheckBox("chkTray", fra_general_);
  chk_prowin_ = NewCheckBox("chkProwin", fra_general_);
  chk_exclude_ = NewCheckBox("chkExclude", fra_general_);
  general->addWidget(chk_tray_);
  general->addWidget(chk_prowin_);
  general->addWidget(chk_exclude_);

  auto* logging = new QVBoxLayout;
  fra_logging_ = NewFrame("fraLogging", panels[0], logging);
  chk_logging_ = NewCheckBox("chkLogging", fra_logging_);
  chk_show_log_ = NewCheckBox("chkShowLog", fra_logging_);
  chk_local_log_ = NewCheckBox("chkLocalLog", fra_logging_);
  lbl_log_path_ = NewLabel("lblLogPath", fra_logging_);
  txt_log_path_ = new QLineEdit(fra_logging_);
  txt_log_path_->setObjectName("txtLogPath");
  lbl_log_path_->setBuddy(txt_log_path_);
  // A small "..." button beside the field, as folder fields have it everywhere.
  cmd_browse_ = new QToolButton(fra_logging_);
  cmd_browse_->setObjectName("cmdBrowse");
  logging->addWidget(chk_logging_);
  logging->addWidget(chk_show_log_);
  logging->addWidget(chk_local_log_);
  // The field gets stretch 1, so it takes the width left over by the label and the browse button.
  auto* path_row = new QHBoxLayout;
  path_row->addWidget(lbl_log_path_);
  path_row->addWidget(txt_log_path_, 1);
  path_row->addWidget(cmd_browse_);
  logging->addLayout(path_row);

  panels[0]->layout()->addWidget(fra_general_);
  panels[0]->layout()->addWidget(fra_logging_);

  // Checking.
  auto* check = new QVBoxLayout;
  fra_check_ = NewFrame("fraCheckOptions", panels[1], check);
  chk_check_double_ = NewCheckBox("chkCheckDouble", fra_check_);
  chk_inc_null_ = NewCheckBox("chkIncNull", fra_check_);
  chk_inc_root_ = NewCheckBox("chkIncRoot", fra_check_);
  check->addWidget(chk_check_double_);
  check->addWidget(chk_inc_null_);
  check->addWidget(chk_inc_root_);

  // The switch comes first so that the rows it greys follow it; the interval and the display
  // time sit in two alike rows (label, list, unit).
  auto* automatic = new QGridLayout;
  fra_auto_ = NewFrame("fraAutoCheck", panels[1], automatic);
  lbl_every_minute_ = NewLabel("lblEveryMinute", fra_auto_);
  chk_auto_check_ = NewCheckBox("chkAutoCheck", fra_auto_);
  cbo_interval_ = NewValueList("cboInterval", fra_auto_);
  lbl_every_minute_->setBuddy(cbo_interval_);
  lbl_minutes_ = NewLabel("lblMinutes", fra_auto_);
  chk_popup_sum_ = NewCheckBox("chkPopupSum", fra_auto_);
  lbl_display_time_ = NewLabel("lblDisplayTime", fra_auto_);
  cbo_sum_timeout_ = NewValueList("cboSumTimeout", fra_auto_);
  lbl_display_time_->setBuddy(cbo_sum_timeout_);
  lbl_sec_ = NewLabel("lblSec", fra_auto_);
  chk_run_sync_ = NewCheckBox("chkRunSync", fra_auto_);
  // The grid has four columns; the check boxes span all four, and column 3 stretches so the label,
  // list and unit columns stay at their natural width.
  automatic->addWidget(chk_auto_check_, 0, 0, 1, 4);
  automatic->addWidget(lbl_every_minute_, 1, 0);
  automatic->addWidget(cbo_interval_, 1, 1);
  automatic->addWidget(lbl_minutes_, 1, 2);
  automatic->addWidget(chk_popup_sum_, 2, 0, 1, 4);
  automatic->addWidget(lbl_display_time_, 3, 0);
  automatic->addWidget(cbo_sum_timeout_, 3, 1);
  automatic->addWidget(lbl_sec_, 3, 2);
  automatic->addWidget(chk_run_sync_, 4, 0, 1, 4);
  automatic->setColumnStretch(3, 1);
  // The dependent rows are indented under the switch.
  lbl_every_minute_->setIndent(20);
  lbl_display_time_->setIndent(20);

  panels[1]->layout()->addWidget(fra_check_);
  panels[1]->layout()->addWidget(fra_auto_);

  // Reset.
  auto* reset = new QVBoxLayout;
  fra_reset_ = NewFrame("fraReset", panels[2], reset);
  lbl_del_settings_ = NewLabel("lblDelSettings", fra_reset_);
  lbl_del_settings_->setWordWrap(true);
  cmd_reset_ = NewButton("cmdReset", fra_reset_);
  reset->addWidget(lbl_del_settings_);
  reset->addWidget(cmd_reset_, 0, Qt::AlignLeft);

  auto* recent = new QVBoxLayout;
  fra_recent_ = NewFrame("fraRecent", panels[2], recent);
  lbl_del_mru_ = NewLabel("lblDelMru", fra_recent_);
  lbl_del_mru_->setWordWrap(true);
  cmd_delete_recent_ = NewButton("cmdDeleteRecent", fra_recent_);
  recent->addWidget(lbl_del_mru_);
  recent->addWidget(cmd_delete_recent_, 0, Qt::AlignLeft);

  panels[2]->layout()->addWidget(fra_reset_);
  panels[2]->layout()->addWidget(fra_recent_);
  // A trailing stretch on each page keeps the frames at the top instead of spreading them over the
  // height.
  for (QWidget* panel : panels) static_cast<QVBoxLayout*>(panel->layout())->addStretch(1);

  // Button bar.
  button_bar_ = new QWidget(this);
  button_bar_->setObjectName("picButtons");
  auto* buttons = new QHBoxLayout(button_bar_);
  buttons->setContentsMargins(8, 8, 8, 8);
  cmd_ok_ = new QPushButton(button_bar_);
  cmd_ok_->setObjectName("cmdOK");
  // Enter anywhere in the dialog presses OK; Cancel and Help are taken out of auto-default below
  // so that focusing them does not take Enter away.
  cmd_ok_->setDefault(true);
  cmd_cancel_ = new QPushButton(button_bar_);
  cmd_cancel_->setObjectName("cmdCancel");
  cmd_help_ = new QPushButton(button_bar_);
  cmd_help_->setObjectName("cmdHelp");
  buttons->addStretch(1);
  for (QPushButton* button : {cmd_ok_, cmd_cancel_, cmd_help_}) {
    button->setMinimumSize(80, 25);
    buttons->addWidget(button);
  }
  cmd_cancel_->setAutoDefault(false);
  cmd_help_->setAutoDefault(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 0);
  outer->setSpacing(0);
  outer->addWidget(tabs_, 1);
  outer->addWidget(button_bar_);

  // clicked comes only from the user, not from setChecked, so loading values does not run the
  // rules; Opening calls ApplyEnableRules itself afterwards.
  connect(chk_logging_, &QCheckBox::clicked, this, &FrmOption::ApplyEnableRules);
  connect(chk_auto_check_, &QCheckBox::clicked, this, &FrmOption::ApplyEnableRules);
  connect(cmd_browse_, &QToolButton::clicked, this,
          [this] { BrowseInto(*txt_log_path_, this, chooser_); });
  connect(cmd_reset_, &QPushButton::clicked, this, &FrmOption::ResetClicked);
  connect(cmd_delete_recent_, &QPushButton::clicked, this, &FrmOption::DeleteRecentClicked);
  // The controls are saved before accept, so the store already holds the new values when exec
  // returns.
  connect(cmd_ok_, &QPushButton::clicked, this, [this] {
    InitialiseSettings(false);
    accept();
  });
  connect(cmd_cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmd_help_, &QPushButton::clicked, this, [this] {
    // Without a help callback the Help button does nothing.
    if (help_) help_(kHelpContext);
  });
}

void FrmOption::Opening() {
  setWindowTitle(Text("TXT_Options"));

  // The lists are filled before InitialiseSettings runs, since ShowValue looks up their items.
  FillList(*cbo_sum_timeout_, kDisplayTimes);
  FillList(*cbo_interval_, kIntervals);

  tabs_->setTabText(0, Text("TXT_GENERAL"));
  tabs_->setTabText(1, Text("TXT_CHECKING"));
  tabs_->setTabText(2, Text("TXT_RESET"));
  fra_general_->SetCaption(Text("TXT_GENSET"));
  chk_tray_->setText(Text("TXT_MINIMIZE"));
  chk_prowin_->setText(Text("TXT_AUTODISPLAY"));
  chk_exclude_->setText(Text("TXT_DONT_SHOW"));
  fra_logging_->SetCaption(Text("TXT_LOGGIN2"));
  chk_logging_->setText(Text("TXT_CREATELOG"));
  chk_show_log_->setText(Text("TXT_DISPLAYLOG"));
  chk_local_log_->setText(Text("TXT_LOG_IN_APP"));
  lbl_log_path_->setText(Text("TXT_LOG_PATH"));
  cmd_browse_->setText(QStringLiteral("..."));
  fra_check_->SetCaption(Text("TXT_CHECKOPTIONS"));
  chk_check_double_->setText(Text("TXT_CHECKDUP"));
  chk_inc_null_->setText(Text("TXT_INCLUDENULL"));
  chk_inc_root_->setText(Text("TXT_INCLUDEFOLDER"));
  fra_auto_->SetCaption(Text("TXT_APPMINIMIED2"));
  lbl_every_minute_->setText(Text("TXT_EVERYMINUTE"));
  chk_auto_check_->setText(Text("TXT_YES"));
  lbl_minutes_->setText(Text("TXT_MINUTTES"));
  chk_popup_sum_->setText(Text("TXT_DISPLAYPOPUP"));
  lbl_display_time_->setText(Text("TXT_DISPLAYTIME"));
  lbl_sec_->setText(Text("TXT_SEC"));
  chk_run_sync_->setText(Text("TXT_RUNSYNCTRANSFER"));
  fra_reset_->SetCaption(Text("TXT_RESETSET"));
  lbl_del_settings_->setText(Text("TXT_DELSETTINGS"));
  cmd_reset_->setText(Text("TXT_RESETTINGS"));
  fra_recent_->SetCaption(Text("TXT_DELMRU"));
  lbl_del_mru_->setText(Text("TXT_DELMRU2"));
  cmd_delete_recent_->setText(Text("TXT_DELETE2"));
  cmd_ok_->setText(Text("TXT_OK"));
  cmd_cancel_->setText(Text("TXT_CANCEL"));
  // Removing & drops the mnemonic marker from the Help text, so that label gets no keyboard
  // shortcut.
  cmd_help_->setText(Text("TXT_Help").remove('&'));

  FrmMainForm::BoldOkButton(*this);

  // Panels and frames share one colour, so the frames' caption gaps do not show as patches;
  // the button bar keeps the plain button face.
  const QColor page = tabs_->palette().color(QPalette::Window);
  // Each page fills its background itself with the tab widget's window colour, the colour the
  // frames get below.
  for (int i = 0; i < tabs_->count(); ++i) {
    QWidget* panel = tabs_->widget(i);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, page);
    panel->setPalette(colours);
    panel->setAutoFillBackground(true);
  }
  for (OrvFrame* frame :
       {fra_general_, fra_logging_, fra_check_, fra_auto_, fra_reset_, fra_recent_}) {
    frame->SetBackColor(page);
  }
  button_bar_->setAutoFillBackground(true);
  QPalette bar = button_bar_->palette();
  // The bar takes the dialog's button colour, set apart from the page colour used above.
  bar.setColor(QPalette::Window, palette().color(QPalette::Button));
  button_bar_->setPalette(bar);

  // Values go in before ApplyEnableRules, which reads the two switches to grey their dependent
  // rows.
  InitialiseSettings(true);
  ApplyEnableRules();
  tabs_->setCurrentIndex(0);
  // The interval list never stays blank here; 1 is the smallest value ListValue accepts.
  if (cbo_interval_->currentText().isEmpty()) cbo_interval_->setCurrentText(QStringLiteral("1"));
}

// On saving, the copy starts from the store's current settings, so fields with no control here
// keep their values; LoadSettings then reads back what was written.
void FrmOption::InitialiseSettings(bool direction) {
  if (direction) {
    const AppSettingsRecord& s = settings_.AppSettings();
    chk_tray_->setChecked(s.TRAY);
    chk_prowin_->setChecked(s.PROWIN);
    chk_exclude_->setChecked(s.EXCLUDE);
    chk_logging_->setChecked(s.LOGGING);
    chk_show_log_->setChecked(s.SHOWLOG);
    chk_local_log_->setChecked(s.LOCALLOG);
    txt_log_path_->setText(PathToQt(s.LOGPATH));
    chk_check_double_->setChecked(s.CHECKDOUBLE);
    chk_inc_null_->setChecked(s.INCNULL);
    chk_inc_root_->setChecked(s.INCROOT);
    chk_auto_check_->setChecked(s.AUTOCHECK);
    ShowValue(*cbo_interval_, s.TIMEINTERVAL);
    chk_popup_sum_->setChecked(s.POPUPSUM);
    ShowValue(*cbo_sum_timeout_, s.SUMTIMEOUT);
    chk_run_sync_->setChecked(s.RUNSYNC);
    return;
  }
  AppSettingsRecord s = settings_.AppSettings();
  s.TRAY = chk_tray_->isChecked();
  s.PROWIN = chk_prowin_->isChecked();
  s.EXCLUDE = chk_exclude_->isChecked();
  s.LOGGING = chk_logging_->isChecked();
  s.SHOWLOG = chk_show_log_->isChecked();
  s.LOCALLOG = chk_local_log_->isChecked();
  s.LOGPATH = PathFromQt(txt_log_path_->text());
  s.CHECKDOUBLE = chk_check_double_->isChecked();
  s.INCNULL = chk_inc_null_->isChecked();
  s.INCROOT = chk_inc_root_->isChecked();
  s.AUTOCHECK = chk_auto_check_->isChecked();
  // A text that is not a usable whole number keeps the value the settings had.
  s.TIMEINTERVAL = ListValue(cbo_interval_->currentText()).value_or(s.TIMEINTERVAL);
  s.POPUPSUM = chk_popup_sum_->isChecked();
  s.SUMTIMEOUT = ListValue(cbo_sum_timeout_->currentText()).value_or(s.SUMTIMEOUT);
  s.RUNSYNC = chk_run_sync_->isChecked();
  // The user has seen and confirmed these values, so they replace even a damaged settings file.
  settings_.SaveChosenSettings(s);
  settings_.LoadSettings();
}

void FrmOption::ApplyEnableRules() {
  const bool logging = chk_logging_->isChecked();
  // Controls that are greyed keep their checked state and text, and InitialiseSettings still saves
  // them on OK.
  for (QWidget* w : std::initializer_list<QWidget*>{lbl_log_path_, txt_log_path_, cmd_browse_,
                                                    chk_show_log_, chk_local_log_}) {
    w->setEnabled(logging);
  }
  const bool automatic = chk_auto_check_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lbl_every_minute_, cbo_interval_, lbl_minutes_,
                                                    chk_popup_sum_, lbl_display_time_,
                                                    cbo_sum_timeout_, lbl_sec_, chk_run_sync_}) {
    w->setEnabled(automatic);
  }
  // The delete button is available only while the recent list has entries; DeleteRecentClicked
  // reruns these rules so it greys right after clearing.
  cmd_delete_recent_->setEnabled(settings_.RecentFiles().getFileList().Count() > 0);
}

void FrmOption::ResetClicked() {
  if (ShowMessage(prompter_, LangText("TXT_DELETE_SETTINGS"), {}, MessageButtons::YesNo,
                  MessageIcon::Question) != MessageAnswer::Yes) {
    return;
  }
  // The defaults are saved at once, reloaded into the store and, through Opening, into every
  // control, replacing any unsaved edits.
  settings_.ResetSettings();
  settings_.LoadSettings();
  Opening();
}

void FrmOption::DeleteRecentClicked() {
  if (ShowMessage(prompter_, LangText("TXT_DELETE_MRULIST"), {}, MessageButtons::YesNo,
                  MessageIcon::Question) != MessageAnswer::Yes) {
    return;
  }
  settings_.RecentFiles().Clear();
  // This saves the store's current settings, not the dialog's pending edits, which still wait for
  // OK.
  settings_.SaveSettings(settings_.AppSettings());
  if (recent_list_cleared_) recent_list_cleared_();
  ApplyEnableRules();
  ShowMessage(prompter_, LangText("TXT_DELETE_MRULIST2"), {}, MessageButtons::Ok,
              MessageIcon::Information);
}

bool ShowOptionsDialog(SettingsStore& settings, Prompter& prompter, FolderChooser chooser,
                       std::function<void(int)> help, std::function<void()> recent_list_cleared,
                       QWidget* parent) {
  FrmOption dialog(settings, prompter, std::move(chooser), std::move(help),
                   std::move(recent_list_cleared), parent);
  // The dialog lives on the stack for the modal run; Cancel, Escape and closing the window all
  // reject, so only OK gives true.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace bw
