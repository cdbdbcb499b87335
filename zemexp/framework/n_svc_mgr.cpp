#include "n_svc_mgr.h"

#include <zemexp/framework/n_svc_ds.h>
#include <zemexp/framework/n_svc_isempty.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/n_svc_win32.h>

namespace zemexp {

namespace {
int& livecount()
{
    static int n = 0;
    return n;
}
int& totalloads()
{
    static int n = 0;
    return n;
}
} // namespace

n_svc_mgr::n_svc_mgr() = default;

n_svc_mgr::~n_svc_mgr()
{
    livecount() -= of_count();
}

void n_svc_mgr::countup()
{
    ++livecount();
    ++totalloads();
}

int n_svc_mgr::of_totalloads()
{
    return totalloads();
}

int n_svc_mgr::of_livecount()
{
    return livecount();
}

std::unique_ptr<n_svc_base> n_svc_mgr::createservice(const QString& as_classname)
{
    std::unique_ptr<n_svc_base> svc;
    if (as_classname == QLatin1String("n_svc_isempty"))
        svc = std::make_unique<n_svc_isempty>();
    else if (as_classname == QLatin1String("n_svc_tv"))
        svc = std::make_unique<n_svc_tv>();
    else if (as_classname == QLatin1String("n_svc_menu"))
        svc = std::make_unique<n_svc_menu>();
    else if (as_classname == QLatin1String("n_svc_win32"))
        svc = std::make_unique<n_svc_win32>();
    else if (as_classname == QLatin1String("n_svc_ds"))
        svc = std::make_unique<n_svc_ds>();
    return svc;
}

} // namespace zemexp
