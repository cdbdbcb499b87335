#pragma once

namespace zemexp {
class n_svc_ds;
} // namespace zemexp

/// Puts the labels and tab texts of the demo's own module table into the user's language. The
/// table is written in English, as a host's data would be; the texts this demo ships are
/// translated as the table is shown, and a text it does not know (a table of the user's own) is
/// shown as it is.
void of_translatemoduletable(zemexp::n_svc_ds& table);
