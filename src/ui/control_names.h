// Names for assistive technologies: every control a screen reader reaches has a name, taken
// from what the window shows beside it, so that nothing visible changes.
#pragma once

class QWidget;

namespace pvx::ui {

// Names each control of `window` that has no name yet: a field takes the label made just
// before it (which becomes the field's buddy), or failing that the title of the frame around it.
// Buttons and check boxes are named by their own texts already.
void NameControls(QWidget* window);

// Runs NameControls on every window of the program as it is shown, dialogs and prompts alike.
// Installed once; later calls do nothing.
void NameControlsOfEveryWindow();

}  // namespace pvx::ui
