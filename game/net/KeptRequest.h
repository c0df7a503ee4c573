#pragma once
// One request kept on the device until its server has answered it: written
// atomically into the data folder, read back whole or not at all. The round
// and tutorial reports keep theirs here between a send and its answer.
#include <optional>
#include <string>

#include "common/wire/ApiRequest.h"

namespace quill {

class KeptRequest {
  public:
    // folder empty: nothing is kept (Keep fails, Load finds nothing).
    KeptRequest(std::string folder, std::string fileName, std::string owner)
        : _folder(std::move(folder)), _fileName(std::move(fileName)), _owner(std::move(owner)) {}

    std::string Path() const;
    // false (and logged under the owner's name) when it could not be written.
    bool Keep(const api::ApiRequest& request) const;
    // Nothing for a missing, torn or foreign file.
    std::optional<api::ApiRequest> Load() const;
    void Clear() const;

  private:
    std::string _folder, _fileName, _owner;
};

}  // namespace quill
