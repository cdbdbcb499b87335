#include "u_explorer_invalid.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/framework/moduleregistry.h>
#include <zemexp/framework/u_icon.h>
#include <zemexp/framework/u_svc_st.h>

namespace zemexp {

u_explorer_invalid::u_explorer_invalid(QWidget* parent)
    : u_explorer(parent), st_classname(new u_svc_st(this)), st_2(new u_svc_st(this)), st_1(new u_svc_st(this)),
      uo_1(new u_icon(this))
{
    uo_1->move(128, 112);
    uo_1->setimagename(QStringLiteral("STOP"));

    st_1->setGeometry(311, 128, 1015, 84);
    QFont heading = st_1->font();
    heading.setPointSize(14);
    st_1->setFont(heading);
    st_1->setAlignment(Qt::AlignLeft | Qt::AlignTop); // level with the icon
    st_1->setText(tr("Module not found"));

    st_2->setGeometry(347, 224, 261, st_2->sizeHint().height());
    st_2->setText(tr("Classname:"));
    st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // right next to the name it introduces

    st_classname->setGeometry(622, 224, 1056, st_2->height());
    QFont bold = st_classname->font();
    bold.setWeight(QFont::Bold);
    st_classname->setFont(bold);
    QPalette pal = st_classname->palette();
    pal.setColor(QPalette::WindowText, QColor(129, 0, 0));
    st_classname->setPalette(pal);
    st_classname->setAccessibleName(tr("Missing class name"));
    setAccessibleName(tr("Module not found"));
}

u_explorer_invalid::~u_explorer_invalid() = default;

void u_explorer_invalid::ke_explorer_initialize()
{
    u_explorer::ke_explorer_initialize();
    if (inv_explorer)
        st_classname->setText(inv_explorer->of_getclassnamefromnode(nodeid()));
}

namespace {
[[maybe_unused]] const bool registered = registerModule<u_explorer_invalid>(QStringLiteral("u_explorer_invalid"));
}

} // namespace zemexp
