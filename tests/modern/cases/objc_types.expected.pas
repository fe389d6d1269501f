{$modeswitch objectivec1}
type
  NSFoo = objcclass(NSObject)
    procedure run; message 'run';
  end;
  NSBar = objcclass external;
  NSProto = objcprotocol
    procedure go; message 'go';
  end;
  NSCat = objccategory(NSObject)
    procedure extra; message 'extra';
  end;
begin
end.
