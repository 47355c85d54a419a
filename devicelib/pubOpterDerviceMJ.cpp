// placeholder until the device library lands
