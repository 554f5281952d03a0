#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class ProductKind { Consumable, NonConsumable };

struct StoreProduct {
    std::string id;
    ProductKind kind = ProductKind::Consumable;
    std::string title;
    std::string price;  // display text, e.g. "$0.99"
};

enum class PurchaseFailure { None, UnknownProduct, UserCancelled, PaymentDeclined, Unavailable, AlreadyOwned };
const char* purchaseFailureName(PurchaseFailure f);

struct PurchaseResult {
    std::string productId;
    bool completed = false;
    PurchaseFailure reason = PurchaseFailure::None;
};

// In-app purchases against the content catalogue. Only catalogue ids can be bought; results
// arrive on the main thread.
class StoreService {
public:
    virtual ~StoreService() = default;
    virtual const std::vector<StoreProduct>& catalogue() const = 0;
    virtual const StoreProduct* product(const std::string& id) const = 0;
    virtual void purchase(const std::string& productId, std::function<void(const PurchaseResult&)> done) = 0;
    virtual bool owns(const std::string& productId) const = 0;
};

}  // namespace engine
