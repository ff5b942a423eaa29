/*
 * Serves a base's sentences to a list view. Without a filter, rows are ids 1 to the sentence
 * count. With a filter, a zero-interval timer scans the base in time-limited slices and collects
 * matching 1-based ids. In both cases rows are exposed a page at a time through `fetchMore`, and
 * `SearchProgressed` announces new results or the end of a scan. Changing the base or the filter
 * calls `Refresh`, which resets all of this and starts again.
 */
#include "ui/sentence_model.h"

#include <QElapsedTimer>
#include <QFont>
#include <QStringList>
#include <algorithm>

#include "engine/sentence_links.h"
#include "engine/working_base.h"
#include "ui/qt_text.h"

namespace pvx::ui {

namespace {

constexpr qint64 kSliceNs = 8'000'000;  // a slice ends after 8 ms, well within a frame or two
constexpr size_t kCheckEvery = 2048;    // sentences between two looks at the clock

}  // namespace

SentenceModel::SentenceModel(QObject* parent) : QAbstractListModel(parent) {
  // A zero interval makes the timer fire whenever the event loop is idle, so the search runs
  // between user events.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &SentenceModel::SearchSlice);
}

void SentenceModel::SetBase(const WorkingBase* base, const SentenceLinks* links) {
  base_ = base;
  links_ = links;
  Refresh();
}

void SentenceModel::SetFilter(const std::string& part) {
  part_ = part;
  Refresh();
}

// The timer is stopped first so that no slice runs against the cleared state. An empty filter
// means no finder, and the view then lists every sentence. With no base the model stays empty and
// emits no progress.
void SentenceModel::Refresh() {
  timer_.stop();
  beginResetModel();
  found_.clear();
  searched_ = 0;
  shown_ = 0;
  if (part_.empty()) {
    finder_.reset();
  } else {
    finder_.emplace(part_);
  }
  endResetModel();
  if (base_ == nullptr) return;
  if (!finder_) {
    ShowUpTo(kPage);
  } else {
    timer_.start();
  }
  emit SearchProgressed();
}

// Unfiltered, this is the full sentence count. Filtered, it is the number of matches so far, which
// grows while the search runs.
size_t SentenceModel::Found() const {
  if (base_ == nullptr) return 0;
  return finder_ ? found_.size() : base_->SentenceCount();
}

// Ids are 1-based, and rows that are not yet shown give 0. Unfiltered, row 0 is id 1.
size_t SentenceModel::IdAt(int row) const {
  if (row < 0 || row >= shown_) return 0;
  return finder_ ? found_[static_cast<size_t>(row)] : static_cast<size_t>(row) + 1;
}

void SentenceModel::SearchSlice() {
  if (base_ == nullptr || !finder_) {
    timer_.stop();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  const size_t count = base_->SentenceCount();
  const size_t before = found_.size();
  // The clock is checked only every 2048 sentences. With 5000 sentences and no timeout, the chunks
  // are 0–2047, 2048–4095 and 4096–4999.
  while (searched_ < count) {
    const size_t end = std::min(count, searched_ + kCheckEvery);
    for (; searched_ < end; ++searched_) {
      if (finder_->In(base_->Sentence(searched_))) {
        found_.push_back(static_cast<uint32_t>(searched_ + 1));
      }
    }
    if (clock.nsecsElapsed() >= kSliceNs) break;
  }
  if (searched_ >= count) timer_.stop();
  // The first page is filled as soon as matches arrive. The signal fires only for new matches or
  // when the scan ends.
  if (shown_ < kPage) ShowUpTo(kPage);
  if (found_.size() != before || !timer_.isActive()) emit SearchProgressed();
}

// The target is capped at `Found()`. For example, with 0 rows shown and 3 found, rows 0 to 2 are
// inserted, and asking again for no more rows than are shown does nothing.
void SentenceModel::ShowUpTo(size_t rows) {
  const size_t target = std::min(rows, Found());
  if (target <= static_cast<size_t>(shown_)) return;
  beginInsertRows(QModelIndex(), shown_, static_cast<int>(target) - 1);
  shown_ = static_cast<int>(target);
  endInsertRows();
}

int SentenceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant SentenceModel::data(const QModelIndex& index, int role) const {
  const size_t id = IdAt(index.row());
  // An invalid index, a row not yet shown, or an id past the base's current count gives an empty
  // value.
  if (!index.isValid() || id == 0 || base_ == nullptr || id > base_->SentenceCount()) return {};
  const std::string text(base_->Sentence(id - 1));
  // An empty sentence or one of spaces only counts as blank: it shows a placeholder in italics.
  const bool blank = text.find_first_not_of(' ') == std::string::npos;
  switch (role) {
    case Qt::DisplayRole:
      return blank ? QStringLiteral("(пустая фраза)") : ToQt(text);
    case Qt::ToolTipRole:
      return QStringLiteral("Фраза №%1").arg(id);
    case Qt::FontRole:
      if (blank) {
        QFont font;
        font.setItalic(true);
        return font;
      }
      return {};
    case Qt::UserRole:
      return QVariant::fromValue<qulonglong>(id);
    case kKeywordsRole: {
      QStringList keywords;
      if (links_ != nullptr) {
        for (const uint32_t line : links_->LinesOf(id)) {
          const std::string& keywordLine = base_->Keywords()[line];
          // Each linked keyword line contributes the part before its first '>', or the whole line
          // when it has none.
          keywords << ToQt(keywordLine.substr(0, keywordLine.find('>')));
        }
      }
      return keywords.join(QStringLiteral(", "));
    }
    default:
      return {};
  }
}

// More can be fetched while fewer rows are shown than are found. Only the top level has rows.
bool SentenceModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && static_cast<size_t>(shown_) < Found();
}

void SentenceModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  // Each fetch adds up to one more page of rows.
  ShowUpTo(static_cast<size_t>(shown_) + kPage);
}

}  // namespace pvx::ui
