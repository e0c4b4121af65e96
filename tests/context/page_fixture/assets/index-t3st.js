console.log("vorn");
