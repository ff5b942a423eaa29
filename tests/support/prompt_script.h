// Answers the Qt layer's prompts and choosers from a script in window tests, and records every
// one that was asked, as "Kind|title|text" lines that read well in a failed comparison.
#pragma once

#include <QStringList>
#include <QVariant>
#include <deque>

#include "ui/prompts.h"

namespace pvx::test {

class PromptScript {
 public:
  // Answers in order for every prompt but the error and warning boxes: bool for a question,
  // FontChoice, int (0xBBGGRR) or QString for a chooser, QVariant() for a cancelled chooser. A
  // prompt asked with no answer left is logged with the mark "UNSCRIPTED" and gets No / Cancel.
  std::deque<QVariant> answers;
  QStringList log;

  PromptScript() {
    ui::SetPromptHook([this](const ui::PromptRecord& record) -> QVariant {
      QString line = KindName(record.kind) + '|' + record.title + '|' + record.text;
      if (record.kind == ui::PromptRecord::Error || record.kind == ui::PromptRecord::WarningBox) {
        log << line;
        return {};
      }
      if (answers.empty()) {
        log << line + QStringLiteral("|UNSCRIPTED");
        return {};
      }
      QVariant answer = answers.front();
      answers.pop_front();
      log << line;
      return answer;
    });
  }
  ~PromptScript() { ui::SetPromptHook({}); }
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;

  // Takes the log so far, leaving it empty.
  QStringList Take() {
    QStringList taken;
    taken.swap(log);
    return taken;
  }

  static QString KindName(ui::PromptRecord::Kind kind) {
    switch (kind) {
      case ui::PromptRecord::Question: return QStringLiteral("Question");
      case ui::PromptRecord::Warning: return QStringLiteral("Warning");
      case ui::PromptRecord::Error: return QStringLiteral("Error");
      case ui::PromptRecord::Font: return QStringLiteral("Font");
      case ui::PromptRecord::Colour: return QStringLiteral("Colour");
      case ui::PromptRecord::File: return QStringLiteral("File");
      case ui::PromptRecord::WarningBox: return QStringLiteral("WarningBox");
    }
    return {};
  }
};

}  // namespace pvx::test
