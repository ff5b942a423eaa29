// The standard prompts (question, warning question, error, warning) and choosers (font, colour,
// file) with Russian button captions, plus a hook that lets tests answer them without a box.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace pvx::ui {

// Question icon, Yes and No, Yes the default. True for Yes.
bool AskQuestion(QWidget* parent, const QString& text, const QString& title);
// Error icon, Yes and No, No the default. True for Yes.
bool AskWarning(QWidget* parent, const QString& text, const QString& title);
// Error icon, OK.
void ShowError(QWidget* parent, const QString& text, const QString& title);
// Warning icon, OK.
void ShowWarning(QWidget* parent, const QString& text, const QString& title);

struct FontChoice {
  QString family;
  double size = 0;
  bool bold = false, italic = false;
  bool operator==(const FontChoice&) const = default;
};
// Cancel returns `start`.
FontChoice ChooseFont(QWidget* parent, const QString& title, const FontChoice& start);
// Colours are 0xBBGGRR; cancel returns `startBgr`.
int32_t ChooseColour(QWidget* parent, const QString& title, int32_t startBgr);
// File-open chooser: the file need not exist, its folder must; no read-only box.
// Cancel gives nothing. `filters` are separated by ";;", the first chosen at opening; the one
// chosen when the file was picked goes into `chosenFilter`.
std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters,
                                      QString* chosenFilter = nullptr);

// Folder chooser, and file-save chooser proposing `proposed` (it asks before replacing a
// file). Cancel gives nothing. The test hook answers them as file choosers.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& title);
std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& title,
                                      const QString& filters, const QString& proposed);

// Test hook: when set, every prompt and chooser asks it instead of showing a box.
struct PromptRecord {
  enum Kind { Question, Warning, Error, Font, Colour, File, WarningBox } kind;
  QString text, title;
};
// Answers: bool for Question/Warning (ignored for Error and WarningBox); FontChoice, int or
// QString for the choosers, QVariant() meaning Cancel. The file chooser also takes a list of
// the path and the filter chosen (the first filter when it is a plain path).
using PromptHook = std::function<QVariant(const PromptRecord&)>;
void SetPromptHook(PromptHook hook);  // an empty function shows real boxes again

}  // namespace pvx::ui

Q_DECLARE_METATYPE(pvx::ui::FontChoice)
