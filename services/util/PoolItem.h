#pragma once
#include "engine/core/component.h"

struct PoolContainer;

// Entry and exit steps of a pooled object, in this order.
class IInitiaze {
public:
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;

protected:
    ~IInitiaze() = default;
};

// Carried by every pooled template: hands its object back to the owning container a moment
// after the object is deactivated.
class PoolItem : public engine::Behaviour, public IInitiaze {
    ENGINE_COMPONENT(PoolItem, engine::Behaviour)

public:
    bool repoolOnDisable = true;
    float rePoolDelay = 0.1f;      // scaled seconds between deactivation and return
    int referenceUID = 0;

    void Init(PoolContainer& container);
    PoolContainer* pooledContainer() const;

    void RePoolItem();
    void OnEnter() override {}
    // Back to the container, only while the object is still idle and not already listed: a copy
    // deactivated twice, or taken again before the delay ran out, is never handed out twice.
    void OnExit() override;

protected:
    void onDisable() override;

private:
    PoolContainer* container_ = nullptr;
    engine::RefBase containerOwner_;
};
