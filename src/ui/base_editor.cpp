/*
 * Edits a copy of the working base in a modal dialog. The constructor fills copy_ from the core,
 * builds links_ (the keyword lines that lead to each sentence) and hands both to SentenceModel.
 * The search box sets the model's filter; while the search runs, the model signals its progress
 * and resets. ShowChosen then fills the text box and keyword list for the current row. Forgetting,
 * editing and unlinking each change copy_, set changed_ and rebuild links_. After forgetting or
 * editing, the model is refreshed and wantedRow_ brings the selection back to the same row. accept
 * writes the copy back to the core only when something changed.
 */
#include "ui/base_editor.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <string>

#include "app/core.h"
#include "ui/qt_text.h"
#include "ui/resources.h"
#include "ui/sentence_model.h"

namespace pvx::ui {

namespace {

// As readers take a sentence: empty or only spaces, never shown as a reply.
bool Blank(const QString& text) { return text.count(QLatin1Char(' ')) == text.size(); }

// A text for a sentence: one line, as the sentence list holds it.
std::string SentenceText(const QString& text) {
  // Each '\r' becomes a space so the sentence stays on one line; for example, "a\rb" is stored as
  // "a b".
  std::string out = FromQt(text);
  for (char& c : out) {
    if (c == '\r') c = ' ';
  }
  return out;
}

// Draws a row of the sentence list with its keywords at the right, in grey, so that each
// sentence stands with the keywords that lead to it.
class KeywordsAtRight : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Every row is painted three times: first the full-width background, then the sentence in a
  // narrowed rectangle, then the keywords at the right.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QString keywords = index.data(SentenceModel::kKeywordsRole).toString();
    // Rows without keywords are painted the default way.
    if (keywords.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The keywords take up to a third of the row; the sentence is cut short before them.
    const QFontMetrics metrics(option.font);
    const int gap = metrics.horizontalAdvance(QStringLiteral("    "));
    // The keywords may take at most a third of the row's width, so a 300-pixel row leaves them 100
    // pixels, with an ellipsis if they are longer.
    const QString shown = metrics.elidedText(keywords, Qt::ElideRight, option.rect.width() / 3);
    const int width = metrics.horizontalAdvance(shown);
    QStyleOptionViewItem text = option;
    // The sentence's rectangle ends before the keywords and a four-space gap, so the default
    // painting shortens the sentence instead of overlapping them.
    text.rect.setRight(option.rect.right() - width - gap);
    QStyleOptionViewItem back = option;
    initStyleOption(&back, index);
    back.text.clear();
    // The background and selection are drawn across the whole row with no text, so the highlight
    // also covers the keyword area.
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &back, painter, option.widget);
    QStyledItemDelegate::paint(painter, text, index);
    painter->save();
    // On a selected row the keywords take the highlighted-text colour so they stay readable; on
    // other rows they take the placeholder grey.
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                             ? QPalette::HighlightedText
                                             : QPalette::PlaceholderText));
    // The keywords are aligned right with a 4-pixel margin from the row's edge.
    painter->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, shown);
    painter->restore();
  }
};

}  // namespace

BaseEditor::BaseEditor(pvx::Core& core, QWidget* owner) : QDialog(owner), core_(core) {
  setObjectName(QStringLiteral("BaseEditor"));
  setWindowTitle(QStringLiteral("Редактор базы"));
  setWindowIcon(AppIcon());
  setModal(true);
  BuildControls();
  resize(560, 480);
  // When the copy cannot be read, the constructor stops here: the controls exist but have no base,
  // and Loaded reports false.
  loaded_ = core_.CopyWorkingCopy(copy_);
  if (!loaded_) return;
  links_.Build(copy_.Keywords(), copy_.SentenceCount());
  model_->SetBase(&copy_, &links_);
  ShowChosen();
}

void BaseEditor::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("Найти:"), this);
  searchBox_ = new QLineEdit(this);
  searchBox_->setObjectName(QStringLiteral("searchBox"));
  searchBox_->setPlaceholderText(QStringLiteral("слово или часть фразы"));
  searchBox_->setClearButtonEnabled(true);
  searchLabel->setBuddy(searchBox_);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(searchBox_, 1);
  layout->addLayout(searchRow);

  model_ = new SentenceModel(this);
  sentenceList_ = new QListView(this);
  sentenceList_->setObjectName(QStringLiteral("sentenceList"));
  // No label stands beside the list, so it is named here.
  sentenceList_->setAccessibleName(QStringLiteral("Фразы базы"));
  sentenceList_->setModel(model_);
  sentenceList_->setItemDelegate(new KeywordsAtRight(sentenceList_));
  sentenceList_->setUniformItemSizes(true);  // the list never measures rows it does not show
  sentenceList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The list cannot be edited in place; text changes go through the text box and the edit button.
  sentenceList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(sentenceList_, 1);
  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("countLabel"));
  layout->addWidget(countLabel_);

  auto* sentenceBox = new QGroupBox(QStringLiteral("Выбранная фраза"), this);
  auto* grid = new QGridLayout(sentenceBox);
  textBox_ = new QLineEdit(sentenceBox);
  textBox_->setObjectName(QStringLiteral("textBox"));
  editButton_ = new QPushButton(QStringLiteral("Изменить текст"), sentenceBox);
  editButton_->setObjectName(QStringLiteral("editButton"));
  forgetButton_ = new QPushButton(QStringLiteral("Забыть фразу"), sentenceBox);
  forgetButton_->setObjectName(QStringLiteral("forgetButton"));
  auto* keywordLabel = new QLabel(QStringLiteral("Ключевые слова, ведущие к фразе:"), sentenceBox);
  keywordList_ = new QListWidget(sentenceBox);
  keywordList_->setObjectName(QStringLiteral("keywordList"));
  keywordList_->setMaximumHeight(90);
  unlinkButton_ = new QPushButton(QStringLiteral("Отвязать от слова"), sentenceBox);
  unlinkButton_->setObjectName(QStringLiteral("unlinkButton"));
  grid->addWidget(textBox_, 0, 0);
  grid->addWidget(editButton_, 0, 1);
  grid->addWidget(keywordLabel, 1, 0);
  grid->addWidget(forgetButton_, 1, 1);
  grid->addWidget(keywordList_, 2, 0);
  grid->addWidget(unlinkButton_, 2, 1, Qt::AlignTop);
  layout->addWidget(sentenceBox);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &BaseEditor::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &BaseEditor::reject);
  connect(searchBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Each new search starts with the first row as the one to choose.
    wantedRow_ = 0;
    model_->SetFilter(FromQt(text));
  });
  // The count and the selection follow the search as it progresses, not only once it ends.
  connect(model_, &SentenceModel::SearchProgressed, this, [this] {
    ShowCount();
    ChooseWantedRow();
  });
  // A model reset drops the current index, so the panel is cleared or refilled to match.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ShowChosen(); });
  connect(sentenceList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { ShowChosen(); });
  connect(textBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Edit is enabled only when a sentence is chosen, the text is not blank, and the one-line form
    // of the text differs from the stored sentence. Ids start at 1, so the copy is indexed with id
    // - 1.
    editButton_->setEnabled(ChosenId() != 0 && !Blank(text) &&
                            SentenceText(text) != copy_.Sentence(ChosenId() - 1));
  });
  // Enter in the two boxes is theirs: it would otherwise press OK.
  textBox_->installEventFilter(this);
  searchBox_->installEventFilter(this);
  connect(editButton_, &QPushButton::clicked, this, &BaseEditor::EditChosen);
  connect(forgetButton_, &QPushButton::clicked, this, &BaseEditor::ForgetChosen);
  connect(unlinkButton_, &QPushButton::clicked, this, &BaseEditor::UnlinkChosen);
  connect(keywordList_, &QListWidget::currentRowChanged, this,
          [this](int row) { unlinkButton_->setEnabled(row >= 0); });
}

size_t BaseEditor::ChosenId() const { return model_->IdAt(sentenceList_->currentIndex().row()); }

void BaseEditor::ShowChosen() {
  const size_t id = ChosenId();
  keywordList_->clear();
  if (id == 0) {
    textBox_->clear();
  } else {
    textBox_->setText(ToQt(std::string(copy_.Sentence(id - 1))));
    // Each keyword line is shown only up to its first '>'. A line with no '>' is shown whole,
    // because find returns npos. The line's index is stored in the item for UnlinkChosen.
    for (const uint32_t line : links_.LinesOf(id)) {
      const std::string& keywordLine = copy_.Keywords()[line];
      auto* item = new QListWidgetItem(ToQt(keywordLine.substr(0, keywordLine.find('>'))));
      item->setData(Qt::UserRole, line);
      keywordList_->addItem(item);
    }
  }
  textBox_->setEnabled(id != 0);
  forgetButton_->setEnabled(id != 0);
  // Edit and Unlink stay off until the text is changed or a keyword is chosen.
  editButton_->setEnabled(false);
  unlinkButton_->setEnabled(false);
  ShowCount();
}

void BaseEditor::ShowCount() {
  const QString found = QString::number(model_->Found());
  // Three texts: the total when the search box is empty, a running count while searching, and the
  // final count once the search ends.
  if (searchBox_->text().isEmpty()) {
    countLabel_->setText(QStringLiteral("Фраз в базе: %1").arg(found));
  } else if (model_->Searching()) {
    countLabel_->setText(QStringLiteral("Поиск... найдено фраз: %1").arg(found));
  } else {
    countLabel_->setText(QStringLiteral("Найдено фраз: %1").arg(found));
  }
}

void BaseEditor::ForgetChosen() {
  const size_t id = ChosenId();
  if (id == 0) return;
  // The row is taken before the change, so the sentence that moves into it is chosen afterwards.
  const int row = sentenceList_->currentIndex().row();
  copy_.ForgetSentences({id});
  AfterChange(row);
}

void BaseEditor::EditChosen() {
  const size_t id = ChosenId();
  if (id == 0 || Blank(textBox_->text())) return;
  const int row = sentenceList_->currentIndex().row();
  copy_.SetSentence(id, SentenceText(textBox_->text()));
  AfterChange(row);
}

void BaseEditor::UnlinkChosen() {
  const size_t id = ChosenId();
  QListWidgetItem* keyword = keywordList_->currentItem();
  if (id == 0 || keyword == nullptr) return;
  // Only the links and the panel are rebuilt; the model is not refreshed, so the list keeps its
  // current row.
  copy_.UnlinkSentence(keyword->data(Qt::UserRole).toULongLong(), id);
  changed_ = true;
  links_.Build(copy_.Keywords(), copy_.SentenceCount());
  ShowChosen();
}

void BaseEditor::AfterChange(int row) {
  changed_ = true;
  links_.Build(copy_.Keywords(), copy_.SentenceCount());
  // The search runs again over the copy as it is now, and the row chosen stays where it was,
  // on the sentence that has moved into it, once the search has found that far.
  wantedRow_ = row;
  // Refresh runs the search again over the changed copy; ChooseWantedRow acts as each part of the
  // result arrives.
  model_->Refresh();
}

void BaseEditor::ChooseWantedRow() {
  // Once a row is chosen, later progress signals leave the user's choice alone.
  if (sentenceList_->currentIndex().isValid()) return;
  // Rows are fetched until the wanted one is loaded or none are left. With 100 rows loaded and row
  // 120 wanted, more are fetched.
  while (wantedRow_ >= model_->rowCount() && model_->canFetchMore(QModelIndex())) {
    model_->fetchMore(QModelIndex());
  }
  if (wantedRow_ < model_->rowCount()) {
    sentenceList_->setCurrentIndex(model_->index(wantedRow_));
  } else if (!model_->Searching() && model_->rowCount() > 0) {
    sentenceList_->setCurrentIndex(model_->index(model_->rowCount() - 1));
  }
}

bool BaseEditor::eventFilter(QObject* watched, QEvent* event) {
  // Events other than Enter pass through untouched.
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  // Enter in the text box applies the edit only when the edit button would allow it.
  if (watched == textBox_ && editButton_->isEnabled()) EditChosen();
  // Enter is consumed in both boxes so the default OK button is not pressed; in other widgets it
  // passes on.
  return watched == textBox_ || watched == searchBox_;
}

void BaseEditor::accept() {
  // An unchanged copy is never written. When writing fails, the dialog stays open with the copy as
  // it is.
  if (changed_ && !core_.ReplaceWorkingCopy(copy_)) return;
  QDialog::accept();
}

}  // namespace pvx::ui
