package Tools;
requires rtl, vcl;
contains ToolUnit in 'ToolUnit.pas', Other;
end.
