# Install rules and the demo target of the Tcl package.
