#pragma once

namespace zemexp {

/// The one answer the shell passes around inside a selection or close question. The public events
/// keep their integer answers; they are converted here, at the boundary, so a wrong sign cannot
/// silently turn a refusal into consent.
enum class veto { allow, refuse };

/// A tree's `selectionchanging` answer: 0 lets the change happen, anything else keeps the old item.
[[nodiscard]] constexpr veto vetofromtree(int answer)
{
    return answer == 0 ? veto::allow : veto::refuse;
}
[[nodiscard]] constexpr int treeanswer(veto v)
{
    return v == veto::allow ? 0 : 1;
}

/// A tab strip's `ke_selectionchanging` answer: 1 lets the tab change, a negative value keeps it.
[[nodiscard]] constexpr veto vetofromstrip(int answer)
{
    return answer < 0 ? veto::refuse : veto::allow;
}
[[nodiscard]] constexpr int stripanswer(veto v)
{
    return v == veto::allow ? 1 : -1;
}

/// A module's answer to a selection or close question: −1 refuses, anything else agrees.
[[nodiscard]] constexpr veto vetofrommodule(int answer)
{
    return answer == -1 ? veto::refuse : veto::allow;
}

} // namespace zemexp
