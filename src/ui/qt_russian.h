// Qt's own Russian translation, so that standard buttons and choosers read "Да", "Нет",
// "Отмена" and so on.
#pragma once

namespace pvx::ui {

// Loads qtbase_ru from Qt's translations folder and installs it in the running application.
// Returns false when it cannot be found; the prompts then set their Russian captions
// themselves. Loading twice is harmless.
bool InstallQtRussian();

}  // namespace pvx::ui
