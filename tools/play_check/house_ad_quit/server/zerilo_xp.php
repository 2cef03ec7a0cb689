{"success": false}
