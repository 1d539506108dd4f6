/*
 * Keeps one process-wide pointer to an installed index service and falls back to a CdxIndexService
 * constructed on first use.
 */
#include "maintenance/dbcheck/indexservice.h"

#include "maintenance/dbcheck/cdxindexservice.h"

namespace dbcheck {

namespace {
IndexService *gService = nullptr;
}

IndexService *indexService()
{
    static CdxIndexService compoundIndexes;
    return gService ? gService : &compoundIndexes;
}

void installIndexService(IndexService *service)
{
    gService = service;
}

} // namespace dbcheck
