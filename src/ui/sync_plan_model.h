// The planned actions of a synchronisation as the dialog lists them: one row per action of the
// plan (up-to-date and skipped ones too), each actionable row with a box the user can untick to
// leave that action out of the run.
#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sync/sync_preview.h"

namespace bw {

class SyncPlanModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kAction, kFile, kSize, kNote, kColumns };

  explicit SyncPlanModel(QObject* parent = nullptr);

  // Shows the plan of `preview` (none when it holds no plan). What was unticked stays unticked
  // for the same source path in the next plan, so changing a rule does not undo the user's picks.
  void SetPlan(std::shared_ptr<const SyncPlanPreview> preview);
  const SyncPlanPreview* Preview() const { return preview_.get(); }
  // No plan, and every box ticked again.
  void Reset() {
    unticked_.clear();
    SetPlan(nullptr);
  }

  // The action of `row`, null when out of range.
  const SyncClass* Action(int row) const;
  // The run carries it out unless unticked: neither skipped nor already up to date.
  bool Actionable(int row) const;
  bool Ticked(int row) const;
  void SetTicked(int row, bool ticked) { SetRowsTicked({row}, ticked); }
  // One change, however many rows: rows that are not actionable are passed over.
  void SetRowsTicked(const std::vector<int>& rows, bool ticked);
  void SetAllTicked(bool ticked);
  // The source paths (SyncClass::FileName) of the actionable rows that are unticked: what the
  // run is told to leave out.
  std::set<std::string> LeftOut() const;
  // The plan's counts with the unticked actions counted as left alone.
  SyncPreview Counts() const;

  // The file as the list shows it: relative to the watched folder, "old -> new" for a move.
  QString FileText(const SyncClass& item) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  // A box was ticked or unticked (not sent by SetPlan).
  void ticksChanged();

 private:
  QString Relative(const std::string& path) const;

  std::shared_ptr<const SyncPlanPreview> preview_;
  std::vector<const SyncClass*> rows_;
  std::set<std::string> unticked_;
};

// "1,234": thousands grouped, as the counts line shows them.
QString GroupedCount(size_t count);

}  // namespace bw
