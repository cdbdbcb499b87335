#pragma once

#include <utility>

namespace zemexp {

/// Sets a variable for the lifetime of the guard and restores its previous value on every way out,
/// so a flag set by hand can never outlive the call that needed it.
template <class T>
class scopedvalue {
public:
    scopedvalue(T& variable, T value) : m_variable(variable), m_previous(std::exchange(variable, std::move(value))) {}
    ~scopedvalue() { m_variable = std::move(m_previous); }
    scopedvalue(const scopedvalue&) = delete;
    scopedvalue& operator=(const scopedvalue&) = delete;

private:
    T& m_variable;
    T m_previous;
};

} // namespace zemexp
