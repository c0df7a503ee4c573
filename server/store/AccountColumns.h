#pragma once
// The stored columns of an account beside its id, in table order, so both
// back ends write only the columns a rule changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/store/Records.h"

namespace quill::server {

constexpr size_t kAccountColumnCount = 26;
constexpr uint32_t kAllAccountColumns = (1u << kAccountColumnCount) - 1;

// One column's value: text for the device id, social id and name, else a number.
struct AccountValue {
    const std::string* text = nullptr;
    int64_t number = 0;
};
std::array<AccountValue, kAccountColumnCount> AccountValues(const AccountRow& a);

// One bit per column (table order) whose value differs.
uint32_t ChangedAccountColumns(const AccountRow& before, const AccountRow& after);

// "UPDATE accounts SET coin=?, … WHERE id=?" of the changed columns; numbered
// gives PostgreSQL's $1, $2, … instead.
std::string AccountUpdate(uint32_t changed, bool numbered);

}  // namespace quill::server
