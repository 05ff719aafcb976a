// The author's account with the hosted processor: which account IDs and
// form numbers it hands out, and what an author who has none is told.
#pragma once

#include <string_view>

#include "page/bytes.h"

namespace skelvane {

// IDs the service gives out. Page 1 and skelvane-cli accept only these.
inline constexpr int kFirstAccountId = 12864;
inline constexpr int kLastAccountId = 99999;

// The form hooks up to the processor from this ID on, one below the first
// ID handed out: an embedded run or a stored setting may carry it.
inline constexpr int kFirstHookedAccount = 12863;

// The processor's form numbers for one account.
inline constexpr int kFirstFormNumber = 1;
inline constexpr int kLastFormNumber = 10;

inline constexpr std::string_view kAccountRefusedMessage =
    "You have not entered a valid Account ID. In order to continue, you must sign up for an "
    "Account ID. This is FREE an takes only about a minute!";

// The number at the start of the text (as "%d" reads it) is an ID the
// service hands out: " 12864x" yes, "12863" no.
[[nodiscard]] inline bool AccountIdAccepted(std::string_view text) {
  const int id = ReadLeadingInt(text);
  return id >= kFirstAccountId && id <= kLastAccountId;
}

}  // namespace skelvane
