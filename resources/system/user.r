/* The name that printed documents give as their owner's. */
resource 'STR ' (-16096) {
    "Darudivo User"
};
