#pragma once
// A class's own name without its namespace ("QuitPopup"), for the service
// template names and the popup analytics events that carry it.
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace quill {

template <class T>
const std::string& TypeName() {
    static const std::string name = [] {
        int status = 0;
        char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string full = status == 0 && raw ? raw : typeid(T).name();
        std::free(raw);
        std::size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }();
    return name;
}

}  // namespace quill
