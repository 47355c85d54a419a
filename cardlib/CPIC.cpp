// placeholder until the card library lands
