// What a screen reader hears from the window's controls: a label's text, the selector's
// name, and a label's new caption, said wherever the focus is.
#pragma once

class QLabel;

namespace kurswandler {

// Gives the labels and the selector their accessible interfaces; each control calls it as it
// is made, and only the first call installs them.
void InstallAccessibleInterfaces();

// Says a label's new caption to a screen reader, which by itself reads out only what changes
// where the focus is: every caption set in one turn of the message loop is said once that turn
// is over, in the order they were set ("51,1241 Euro"), as a notification of the label's
// window. Nothing is said for an empty caption or a label not on the screen.
void AnnounceCaption(QLabel& label);

}  // namespace kurswandler
