#pragma once
// The update prompt of the login scene. A forced update has no close button
// and ignores the back key, so it can only be left by updating; the continue
// button opens the store page and leaves the prompt open.
#include <string>

#include "game/ui/TarnPopup.h"

namespace quill {

class UpdatePopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;
    engine::Node* btnClose = nullptr;

    void Start() override;
    void SetData(const std::string& url, bool isForce);
    void OnClickContinue();
    void OnClickClose() { Close(); }
    void OnBackButtonPressed() override {}

    const std::string& Url() const { return strUrl; }

  private:
    std::string strUrl;
};

}  // namespace quill
