/*
 * Builds the search toolbar and handles its keys and its hits filter. The constructor lays out the
 * caption, box, note, field selector, the two step actions and the hits-only option. It then makes
 * the bar the event filter of the three input controls and wires their changes to
 * hitsFilterChanged. Changing the field or switching the option emits at once, while typing emits
 * only after a pause and only while the option is on. ShowOutcome writes the note, and a NotFound
 * outcome turns on the red look. That look stays until ClearNote, which every text or field change
 * calls.
 */
#include "ui/search_bar.h"

#include <QKeyEvent>
#include <initializer_list>

#include "text/lang_text.h"

namespace bw {
namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

bool IsEnter(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Red enough to be seen at once, dark enough to be read on the light tint of the box.
const QColor kNotFoundText(0xb0, 0x00, 0x20);
// The background of the box in the not-found look; its text is set to black over it.
const QColor kNotFoundBase(0xff, 0xe4, 0xe4);

}  // namespace

SearchBar::SearchBar(QAction* back, QAction* forward, QWidget* parent)
    : QToolBar("Search", parent) {
  setObjectName("Search");
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* caption = new QLabel(Text("TXT_SEARCHMNU") + " ", this);
  addWidget(caption);
  box_ = new QLineEdit(this);
  box_->setObjectName("tSearchBox");
  box_->setMinimumWidth(220);
  box_->setClearButtonEnabled(true);
  box_->setToolTip(Text("TXT_SEARCH_KEYS"));
  caption->setBuddy(box_);
  addWidget(box_);
  // Beside the box, where the eyes are, and before anything a narrow window moves out of sight.
  note_ = new QLabel(this);
  note_->setObjectName("tSearchNote");
  note_->setContentsMargins(6, 0, 4, 0);
  addWidget(note_);
  auto* field_caption = new QLabel("  " + Text("TXT_FILTERMNU") + " ", this);
  addWidget(field_caption);
  field_ = new QComboBox(this);
  field_->setObjectName("tSearchFilter");
  field_->addItem(Text("TXT_sEXTENTION"), static_cast<int>(SearchField::Extension));
  field_->addItem(Text("TXT_FileName"), static_cast<int>(SearchField::Name));
  field_->addItem(Text("TXT_sPath"), static_cast<int>(SearchField::Folder));
  field_->addItem(Text("TXT_sCRC"), static_cast<int>(SearchField::Crc));
  // Index 1 is the Name entry of the four added above, so this index must follow Name if they are
  // reordered.
  field_->setCurrentIndex(1);  // "Filename"
  field_caption->setBuddy(field_);
  addWidget(field_);
  addAction(back);
  addAction(forward);
  hits_only_ = new QCheckBox(Text("TXT_SEARCH_HITS_ONLY"), this);
  hits_only_->setObjectName("tSearchHitsOnly");
  addWidget(hits_only_);

  // The bar sees the key events of these controls before they do, so eventFilter can take Esc,
  // Enter and F3 from them.
  for (QWidget* control : std::initializer_list<QWidget*>{box_, field_, hits_only_}) {
    control->installEventFilter(this);
  }
  // Each text change restarts this single-shot timer, so hitsFilterChanged fires once, 250 ms
  // after the last keystroke.
  typing_pause_.setSingleShot(true);
  typing_pause_.setInterval(250);
  connect(&typing_pause_, &QTimer::timeout, this, &SearchBar::hitsFilterChanged);
  connect(box_, &QLineEdit::textChanged, this, [this] {
    ClearNote();
    // While the option is off the filter does not depend on the text, so typing emits nothing.
    if (hits_only_->isChecked()) typing_pause_.start();
  });
  connect(field_, &QComboBox::currentIndexChanged, this, [this] {
    ClearNote();
    emit hitsFilterChanged();
  });
  connect(hits_only_, &QCheckBox::toggled, this, [this] {
    // Switching the option emits at once, so a pending emit from the pause would only repeat it.
    typing_pause_.stop();
    emit hitsFilterChanged();
  });
}

SearchQuery SearchBar::Query() const {
  // The field is read from the item's data, not its index, so the order of the entries does not
  // matter here.
  return {box_->text(), static_cast<SearchField>(field_->currentData().toInt())};
}

std::optional<SearchQuery> SearchBar::HitsFilter() const {
  // A hidden bar gives no filter, so the list shows every row while the bar is closed, even with
  // the option still checked.
  if (!hits_only_->isChecked() || isHidden() || box_->text().isEmpty()) return std::nullopt;
  return Query();
}

void SearchBar::Open() {
  show();
  box_->setFocus(Qt::ShortcutFocusReason);
  box_->selectAll();
}

void SearchBar::ShowOutcome(SearchOutcome outcome, bool backward) {
  // The old note and red look go first, so a Found outcome leaves the note empty.
  ClearNote();
  switch (outcome) {
    case SearchOutcome::Found:
      return;
    case SearchOutcome::Wrapped:
      note_->setText(Text(backward ? "TXT_SEARCH_FROM_BOTTOM" : "TXT_SEARCH_FROM_TOP"));
      return;
    case SearchOutcome::NotFound:
      note_->setText(Text("TXT_SEARCH_NOT_FOUND"));
      SetNotFound(true);
      return;
    case SearchOutcome::Empty:
      note_->setText(Text("TXT_EMPTYFIELD"));
      return;
  }
}

void SearchBar::ClearNote() {
  note_->clear();
  SetNotFound(false);
}

void SearchBar::SetNotFound(bool on) {
  // ClearNote runs on every keystroke; this early return keeps the palette from being reset each
  // time.
  if (on == not_found_) return;
  not_found_ = on;
  if (on) {
    QPalette box = box_->palette();
    box.setColor(QPalette::Base, kNotFoundBase);
    box.setColor(QPalette::Text, Qt::black);
    box_->setPalette(box);
    // name() gives the "#rrggbb" form that a style sheet accepts.
    note_->setStyleSheet(QString("color: %1;").arg(kNotFoundText.name()));
  } else {
    // Back to the palette the theme gives.
    box_->setPalette(QPalette());
    note_->setStyleSheet(QString());
  }
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
    return QToolBar::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool in_box = watched == box_;
  // Shift and the keypad flag are dropped, so Shift+Enter and the keypad's Enter still count,
  // while any Ctrl, Alt or Meta makes the key not the bar's. For example, Shift+F3 in the box
  // leaves no other modifier and emits stepRequested(true).
  const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  // The keys the bar answers itself win over the window's shortcuts while the bar has the focus.
  const bool ours =
      others == Qt::NoModifier && (key->key() == Qt::Key_Escape ||
                                   (in_box && (IsEnter(key->key()) || key->key() == Qt::Key_F3)));
  // Esc is taken from all three controls, Enter and F3 only from the box; Enter on the combo box
  // goes its usual way.
  if (!ours) return QToolBar::eventFilter(watched, event);
  event->accept();
  // Accepting the ShortcutOverride makes Qt deliver the key to the widget as a KeyPress instead of
  // firing a window shortcut. Only that KeyPress emits, so each key acts once.
  if (event->type() == QEvent::ShortcutOverride) return true;
  if (key->key() == Qt::Key_Escape) {
    emit closeRequested();
  } else {
    emit stepRequested(key->modifiers().testFlag(Qt::ShiftModifier));
  }
  return true;
}

}  // namespace bw
