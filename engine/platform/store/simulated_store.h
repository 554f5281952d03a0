#pragma once
#include <memory>

#include "engine/platform/sdk/platform_context.h"
#include "engine/platform/store/store_service.h"

namespace engine {

// Catalogue from content/platform/store_catalogue.json; owned non-consumables in store.json;
// completed purchases appended to purchases.jsonl.
std::unique_ptr<StoreService> makeSimulatedStore(PlatformContext& ctx);
// Reads catalogue text: {"products": [{id, kind, title, price}]}; bad entries are skipped with an
// error line, a duplicate id keeps the first.
std::vector<StoreProduct> parseStoreCatalogue(const std::string& text, const PlatformLogSink& log);

}  // namespace engine
