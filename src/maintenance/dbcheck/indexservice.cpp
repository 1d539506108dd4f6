#include "maintenance/dbcheck/indexservice.h"

namespace dbcheck {

namespace {
IndexService *gService = nullptr;
}

IndexService *indexService()
{
    return gService;
}

void installIndexService(IndexService *service)
{
    gService = service;
}

} // namespace dbcheck
