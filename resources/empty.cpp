// Keeps the resources target buildable while no image is drawn yet.
