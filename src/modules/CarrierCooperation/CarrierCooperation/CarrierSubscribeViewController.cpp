/*
 * Defines the default constructor and destructor of a screen without further behaviour.
 */
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSubscribeViewController.h"

CarrierSubscribeViewController::CarrierSubscribeViewController() = default;
CarrierSubscribeViewController::~CarrierSubscribeViewController() = default;
