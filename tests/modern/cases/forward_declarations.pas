type
TFoo = class;
TBar = class(TFoo);
IFoo = interface;
TFooClass = class of TFoo;
TFoo = class
x: Integer;
end;
begin end.
