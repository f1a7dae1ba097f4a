#pragma once
// The screen reserved for the package subscription. The operator's pages run
// in the in-app browser, so it shows an empty screen of its own.
#include "platform/ui/ViewController.h"

class CarrierSubscribeViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    CarrierSubscribeViewController();
    ~CarrierSubscribeViewController() override;
};
