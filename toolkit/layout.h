#pragma once
// Window layouts as data: every backend builds its real controls from these tables.

#include <string>
#include <vector>

namespace tk {

enum class ControlKind {
    EditBox,
    SpinEditBox,  // edit box with up/down spinner buttons in manual mode
    CheckBox,
    DropDownList,  // combo box without typing
    ListBox,
    ListView,  // report view with a header
    Label,
    LinkLabel,
    FlatPictureButton,
    PictureBox,
};

enum class TextAlign { Left, Center, Right };

// What the keyboard may type into an edit box; pasted text is never filtered.
enum class InputFilter { None, DigitsAndMinus };

// Pictures embedded in the program; each backend knows how to load them.
enum class Picture {
    None,
    MainBanner,
    AppIcon,
    AboutBanner,
    Portrait,
    QuestionMarkIcon,
    FramedLandscapeIcon,
};

enum class FontStyle { Normal, TitleBold };

struct ListColumn {
    std::string title;
    int width = 0;
};

struct ControlLayout {
    std::string name;  // GBK, as the code names the control
    ControlKind kind = ControlKind::Label;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;                 // caption or initial text
    std::string hint;                 // tooltip, empty for none
    std::vector<std::string> items;   // drop-down list items
    std::vector<ListColumn> columns;  // list view columns
    int rows = 0;                     // list view rows; column 0 of row r reads r
    bool enabled = true;
    bool checked = false;
    TextAlign align = TextAlign::Left;
    InputFilter filter = InputFilter::None;
    Picture picture = Picture::None;
    FontStyle font = FontStyle::Normal;
    bool rule = false;  // a label drawn as a one-pixel horizontal rule, no text
};

// Tab stops at every enabled control that takes input; labels, links and pictures are skipped.
bool IsTabStopKind(ControlKind kind);

enum class WindowFrame {
    FixedWithCaption,  // caption, system menu, close and minimise buttons; no resizing
    BorderlessDialog,  // no title bar at all, sunken client edge; moved only by code
};

struct WindowLayout {
    std::string name;
    std::string caption;
    WindowFrame frame = WindowFrame::FixedWithCaption;
    int outerWidth = 0, outerHeight = 0;    // outer size on Windows
    int clientWidth = 0, clientHeight = 0;  // client area every backend provides
    bool whiteBackground = false;           // otherwise the system window colour
    Picture background = Picture::None;     // drawn unscaled at the client's top-left
    Picture icon = Picture::None;
    bool escCloses = true;
    std::vector<ControlLayout> controls;

    // Index of the named control, -1 if there is none.
    int IndexOf(const std::string& controlName) const;
};

}  // namespace tk
