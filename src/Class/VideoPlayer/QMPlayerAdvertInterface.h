#pragma once
// What the tablet player uses of the advert system: the advert manager
// (may a kind of advert load, request adverts), the pre-roll advert player,
// the advert's click-through page over the player and the pause-advert
// picture. They are the advert system's own interfaces; the program
// installs the advert system's manager and makers in the services root
// (ASAdvertManager, QMPlayerAdvertFactory), the defaults allow no advert.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
