// The base editor's list of sentences: every sentence of a base, or those holding a text,
// letter case disregarded. Made for a base of a million sentences: the list asks for rows a
// page at a time as it is scrolled, and a search runs in short slices between the window's
// events, its finds shown as they come, so that typing never waits for it.
#pragma once

#include <QAbstractListModel>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sentence_search.h"

namespace pvx {
class SentenceLinks;
class WorkingBase;
}  // namespace pvx

namespace pvx::ui {

class SentenceModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit SentenceModel(QObject* parent = nullptr);

  // The role of a row's keywords: those of the lines that lead to its sentence, joined by ", ".
  static constexpr int kKeywordsRole = Qt::UserRole + 1;

  // The base shown and its links, which must outlive the model and be kept in step with each
  // other; shown anew with the search kept.
  void SetBase(const WorkingBase* base, const SentenceLinks* links);
  // Searches anew for the sentences holding `part` (Windows-1251); an empty part shows all.
  void SetFilter(const std::string& part);
  // The same search again, over the base as it is now.
  void Refresh();

  bool Searching() const { return timer_.isActive(); }
  // The sentences found so far (all of them once the search has ended).
  size_t Found() const;
  // The id (from 1) of the sentence in `row`.
  size_t IdAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  static constexpr int kPage = 200;  // rows handed to the list at a time

 signals:
  // More sentences have been found, or the search has ended.
  void SearchProgressed();

 private:
  void SearchSlice();
  // Hands the list more of the rows found, up to `rows` in all.
  void ShowUpTo(size_t rows);

  const WorkingBase* base_ = nullptr;
  const SentenceLinks* links_ = nullptr;
  std::string part_;
  std::optional<CaseBlindFinder> finder_;  // none: every sentence, without a search
  std::vector<uint32_t> found_;            // ids from 1
  size_t searched_ = 0;                    // sentences looked at so far
  int shown_ = 0;                          // rows the list has been given
  QTimer timer_;                           // the next slice, once pending events are handled
};

}  // namespace pvx::ui
