/*
 * Table model over a sync plan preview. SetPlan keeps the shared preview alive and caches raw
 * pointers to its items as rows, in plan order. Ticks are stored the other way round, as the set
 * of source names the user unticked, so they carry over to a new plan naming the same files and
 * are cleared only by Reset. Rows with no skip reason that are not up to date are actionable and
 * get a box in the Action column; data, setData and flags all ask Actionable. LeftOut and Counts
 * derive what the run skips and the adjusted totals from the same set.
 */
#include "ui/sync_plan_model.h"

#include <algorithm>

#include "platform/path_style.h"
#include "project/size_text.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"

namespace bw {
namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

// An action outside these four cases yields an empty text.
QString ActionText(const SyncClass& item) {
  switch (item.Action()) {
    case SyncAction::Copy:
      return Text("TXT_SYNC_ACT_COPY");
    case SyncAction::CopyUnchanged:
      return Text("TXT_SYNC_ACT_COPYUNCHANGED");
    case SyncAction::Move:
      return Text("TXT_SYNC_ACT_MOVE");
    case SyncAction::Delete:
      return Text("TXT_SYNC_ACT_DELETE");
  }
  return {};
}

}  // namespace

QString GroupedCount(size_t count) {
  QString digits = QString::number(count);
  // Commas go in from the right, so earlier positions stay valid: 1234567 becomes "1234,567" at
  // position 4, then "1,234,567" at position 1. Up to 999 the loop never runs.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

SyncPlanModel::SyncPlanModel(QObject* parent) : QAbstractTableModel(parent) {}

void SyncPlanModel::SetPlan(std::shared_ptr<const SyncPlanPreview> preview) {
  // `rows_` points into the plan owned through `preview_`, so both are replaced together inside
  // the reset, before views ask again. `unticked_` is deliberately kept.
  beginResetModel();
  preview_ = std::move(preview);
  rows_.clear();
  if (preview_ && preview_->plan) {
    rows_.reserve(preview_->plan->Count());
    for (const auto& item : *preview_->plan) rows_.push_back(item.get());
  }
  endResetModel();
}

const SyncClass* SyncPlanModel::Action(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<size_t>(row)];
}

bool SyncPlanModel::Actionable(int row) const {
  const SyncClass* item = Action(row);
  // Action is null outside the range, so out-of-range rows are never actionable.
  return item && item->SkipReason().empty() && !item->UpToDate();
}

bool SyncPlanModel::Ticked(int row) const {
  // A row counts as ticked unless its source name is in `unticked_`.
  return Actionable(row) && !unticked_.count(Action(row)->FileName());
}

void SyncPlanModel::SetRowsTicked(const std::vector<int>& rows, bool ticked) {
  // `last` stays negative when nothing changes, so nothing is emitted. For changed rows {5, 2, 9}
  // one dataChanged covers rows 2 to 9; rows 3 to 8 are only repainted.
  int first = rowCount();
  int last = -1;
  for (int row : rows) {
    // Repeated rows and rows already in the asked state change nothing and widen no range.
    if (!Actionable(row) || Ticked(row) == ticked) continue;
    if (ticked) {
      unticked_.erase(Action(row)->FileName());
    } else {
      unticked_.insert(Action(row)->FileName());
    }
    first = std::min(first, row);
    last = std::max(last, row);
  }
  if (last < 0) return;
  emit dataChanged(index(first, kAction), index(last, kAction), {Qt::CheckStateRole});
  emit ticksChanged();
}

void SyncPlanModel::SetAllTicked(bool ticked) {
  std::vector<int> rows(rows_.size());
  for (size_t row = 0; row < rows.size(); ++row) rows[row] = static_cast<int>(row);
  SetRowsTicked(rows, ticked);
}

std::set<std::string> SyncPlanModel::LeftOut() const {
  std::set<std::string> left_out;
  // Only rows of the current plan are reported; names unticked in an earlier plan and absent now
  // stay in `unticked_` but are not listed.
  for (int row = 0; row < rowCount(); ++row) {
    if (Actionable(row) && !Ticked(row)) left_out.insert(Action(row)->FileName());
  }
  return left_out;
}

SyncPreview SyncPlanModel::Counts() const {
  if (!preview_) return {};
  SyncPreview counts = preview_->counts;
  // Only what the user unticked differs from the plan's own counts.
  for (const std::string& name : unticked_) {
    const SyncClass* item = preview_->plan ? preview_->plan->Item(name) : nullptr;
    if (!item || !item->SkipReason().empty() || item->UpToDate()) continue;
    if (item->Action() == SyncAction::Move) {
      --counts.moves;
    } else if (IsCopy(item->Action())) {
      --counts.copies;
      counts.copy_bytes -= item->FileSize();
    } else {
      --counts.deletions;
      counts.delete_bytes -= item->FileSize();
    }
    ++counts.refused;
  }
  return counts;
}

QString SyncPlanModel::Relative(const std::string& path) const {
  if (!preview_ || !preview_->plan) return QString::fromStdString(path);
  const SyncCollection& plan = *preview_->plan;
  const std::string root = SyncRootForm(plan.SourceRoot, plan.style());
  if (LiesUnder(path, root, plan.style())) {
    // The root and the one character after it are dropped: root "/data/src" and path
    // "/data/src/a/b.txt" give "a/b.txt".
    return QString::fromStdString(path.substr(root.size() + 1));
  }
  return QString::fromStdString(path);
}

QString SyncPlanModel::FileText(const SyncClass& item) const {
  if (item.Action() == SyncAction::Move) {
    return Relative(item.MovedFrom()) + QStringLiteral(" -> ") + Relative(item.FileName());
  }
  return Relative(item.FileName());
}

int SyncPlanModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SyncPlanModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant SyncPlanModel::data(const QModelIndex& index, int role) const {
  const SyncClass* item = Action(index.row());
  if (!item) return {};
  if (role == Qt::CheckStateRole && index.column() == kAction) {
    // Rows that are not actionable return no check state, so the view draws no box rather than an
    // empty one.
    if (!Actionable(index.row())) return {};
    return Ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
  }
  if (role == Qt::TextAlignmentRole && index.column() == kSize) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case kAction:
      return ActionText(*item);
    case kFile:
      // The tooltip gives the full source path, the cell the relative or "old -> new" form.
      return role == Qt::ToolTipRole ? QString::fromStdString(item->FileName()) : FileText(*item);
    case kSize:
      // A move renames the target copy: no bytes are written.
      if (item->Action() == SyncAction::Move) return {};
      return QString::fromStdString(SizeText(item->FileSize()));
    case kNote:
      // A skip reason wins over up to date when both apply.
      if (!item->SkipReason().empty()) return QString::fromStdString(item->SkipReason());
      if (item->UpToDate()) return Text("TXT_SYNC_UPTODATE");
      return {};
  }
  return {};
}

bool SyncPlanModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Edits of other roles, columns or rows are refused; a tick goes through SetRowsTicked, so views
  // and ticksChanged are told.
  if (role != Qt::CheckStateRole || index.column() != kAction || !Actionable(index.row())) {
    return false;
  }
  // Anything but Unchecked, PartiallyChecked included, ticks the row.
  SetTicked(index.row(), value.value<Qt::CheckState>() != Qt::Unchecked);
  return true;
}

Qt::ItemFlags SyncPlanModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The box is offered on the same rows where data returns a check state.
  if (index.column() == kAction && Actionable(index.row())) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant SyncPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The keys follow the order of the Column enum.
  static const char* const keys[kColumns] = {"TXT_SYNC_COL_ACTION", "TXT_SYNC_COL_FILE",
                                             "TXT_SYNC_COL_SIZE", "TXT_SYNC_COL_NOTE"};
  if (section < 0 || section >= kColumns) return {};
  return Text(keys[section]);
}

}  // namespace bw
