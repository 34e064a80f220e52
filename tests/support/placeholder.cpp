// Placeholder until the fake service lands.
