#pragma once
// Where shared text goes on the desktop. The SDL clipboard needs the video
// subsystem; tests use a recording one.
#include <string>

namespace quill::platform {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // False with error set when the text could not be placed.
    virtual bool SetText(const std::string& text, std::string& error) = 0;
};

class SdlClipboard : public Clipboard {
  public:
    bool SetText(const std::string& text, std::string& error) override;
};

}  // namespace quill::platform
