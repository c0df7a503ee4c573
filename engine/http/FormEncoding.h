#pragma once
// The form body both HTTP channels send: each name and value with every
// byte but A-Z a-z 0-9 - . _ ~ written as %XX (upper-case hex), pairs joined
// by '&' ("a b+c" is "a%20b%2Bc").
#include <string>

#include "engine/http/HttpClient.h"

namespace engine {

std::string EncodeFormFields(const HttpFormFields& fields);

}  // namespace engine
