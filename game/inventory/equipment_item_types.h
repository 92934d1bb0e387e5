#pragma once
// The simulations of the equipment items: garments ("clothing"), optics
// ("itemoptics"), suppressors ("itemsuppressor"), maps ("itemmap") and
// watches ("itemwatch").

// Registers them in the CfgVehicles type classes.
void RegisterEquipmentItemTypes();
