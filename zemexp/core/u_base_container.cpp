/*
 * Gives containers an empty ke_postopen, so a subclass overrides it only when needed.
 */
#include "u_base_container.h"

namespace zemexp {

u_base_container::u_base_container(QWidget* parent) : QWidget(parent) {}
u_base_container::~u_base_container() = default;

void u_base_container::ke_postopen() {}

} // namespace zemexp
