#pragma once
// Opens the connect-Facebook popup (`BeSocialPopup`, template POPUP_BE_SOCIAL)
// over the given popup layer. The social screens own that popup; the shell
// only asks for it by template. nullptr when the template is not in the build.
namespace engine {
class Node;
}

namespace quill {

class TarnPopup;

TarnPopup* OpenBeSocialPopup(engine::Node& layer);

}  // namespace quill
