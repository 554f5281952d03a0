namespace engine { int engineAnchor = 0; }
