type
  TOld = object(TBase)
    x: Integer;
    procedure Run; virtual;
  end;
  IFoo = interface(IUnknown)
    ['{12345678-1234-1234-1234-123456789012}']
    function Get: Integer; stdcall;
  end;
  IDisp = dispinterface
    ['{12345678-1234-1234-1234-123456789013}']
    property Value: Integer dispid 1;
  end;
begin
end.
