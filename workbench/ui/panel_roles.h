// What a panel's share of the main window is made from: the main window
// plays every role its panels use (host_*.h), and a panel's host struct,
// holding a reference per role, is made from anything that plays its roles.
#pragma once

#include <concepts>

namespace tesmira::wb {

template <class TWindow, class... TRoles>
concept PlaysRoles = (std::derived_from<TWindow, TRoles> && ...);

}  // namespace tesmira::wb
